
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/errors/errors_test.cpp" "tests/errors/CMakeFiles/errors_tests.dir/errors_test.cpp.o" "gcc" "tests/errors/CMakeFiles/errors_tests.dir/errors_test.cpp.o.d"
  "/work/main/tests/errors/msglog_test.cpp" "tests/errors/CMakeFiles/errors_tests.dir/msglog_test.cpp.o" "gcc" "tests/errors/CMakeFiles/errors_tests.dir/msglog_test.cpp.o.d"
  "/work/main/tests/errors/trystack_test.cpp" "tests/errors/CMakeFiles/errors_tests.dir/trystack_test.cpp.o" "gcc" "tests/errors/CMakeFiles/errors_tests.dir/trystack_test.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build/errors/CMakeFiles/pm_errors.dir/DependInfo.cmake"
  "/work/main/build/pathfs/CMakeFiles/pm_codepage.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
