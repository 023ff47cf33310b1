file(REMOVE_RECURSE
  "CMakeFiles/errors_tests.dir/errors_test.cpp.o"
  "CMakeFiles/errors_tests.dir/errors_test.cpp.o.d"
  "CMakeFiles/errors_tests.dir/msglog_test.cpp.o"
  "CMakeFiles/errors_tests.dir/msglog_test.cpp.o.d"
  "CMakeFiles/errors_tests.dir/trystack_test.cpp.o"
  "CMakeFiles/errors_tests.dir/trystack_test.cpp.o.d"
  "errors_tests"
  "errors_tests.pdb"
  "errors_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/errors_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
