file(REMOVE_RECURSE
  "CMakeFiles/pm_errors.dir/Arrx.cpp.o"
  "CMakeFiles/pm_errors.dir/Arrx.cpp.o.d"
  "CMakeFiles/pm_errors.dir/EXCEPT3.cpp.o"
  "CMakeFiles/pm_errors.dir/EXCEPT3.cpp.o.d"
  "CMakeFiles/pm_errors.dir/Errors.cpp.o"
  "CMakeFiles/pm_errors.dir/Errors.cpp.o.d"
  "CMakeFiles/pm_errors.dir/MsgLog.cpp.o"
  "CMakeFiles/pm_errors.dir/MsgLog.cpp.o.d"
  "CMakeFiles/pm_errors.dir/Report.cpp.o"
  "CMakeFiles/pm_errors.dir/Report.cpp.o.d"
  "libpm_errors.a"
  "libpm_errors.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pm_errors.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
