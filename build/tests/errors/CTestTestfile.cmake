# CMake generated Testfile for 
# Source directory: /work/main/tests/errors
# Build directory: /work/main/build/tests/errors
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
include("/work/main/build/tests/errors/errors_tests[1]_include.cmake")
