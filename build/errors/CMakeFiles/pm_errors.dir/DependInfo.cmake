
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/errors/Arrx.cpp" "errors/CMakeFiles/pm_errors.dir/Arrx.cpp.o" "gcc" "errors/CMakeFiles/pm_errors.dir/Arrx.cpp.o.d"
  "/work/main/errors/EXCEPT3.cpp" "errors/CMakeFiles/pm_errors.dir/EXCEPT3.cpp.o" "gcc" "errors/CMakeFiles/pm_errors.dir/EXCEPT3.cpp.o.d"
  "/work/main/errors/Errors.cpp" "errors/CMakeFiles/pm_errors.dir/Errors.cpp.o" "gcc" "errors/CMakeFiles/pm_errors.dir/Errors.cpp.o.d"
  "/work/main/errors/MsgLog.cpp" "errors/CMakeFiles/pm_errors.dir/MsgLog.cpp.o" "gcc" "errors/CMakeFiles/pm_errors.dir/MsgLog.cpp.o.d"
  "/work/main/errors/Report.cpp" "errors/CMakeFiles/pm_errors.dir/Report.cpp.o" "gcc" "errors/CMakeFiles/pm_errors.dir/Report.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/pathfs/CMakeFiles/pm_codepage.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
