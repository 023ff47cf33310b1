# One case of tests/layers: compiles a source that includes HEADER with the include path in
# FLAGS and checks that the header is found (EXPECT yes) or not found (EXPECT no). Any other
# failure of the compiler is the probe's own and fails the case.
# cmake -DCXX=... -DFLAGS=... -DHEADER=... -DEXPECT=yes|no -DWORK=<folder> -P LayerProbe.cmake
file(MAKE_DIRECTORY ${WORK})
if(HEADER MATCHES "^<")
  set(line "#include ${HEADER}")
  string(REGEX REPLACE "^<(.*)>$" "\\1" name "${HEADER}")
else()
  set(line "#include \"${HEADER}\"")
  set(name "${HEADER}")
endif()
file(WRITE ${WORK}/probe.cpp "${line}\n")
execute_process(COMMAND ${CXX} @${FLAGS} -std=c++20 -fsyntax-only ${WORK}/probe.cpp
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
string(FIND "${out}" "${name}: No such file or directory" missing)
if(EXPECT STREQUAL "yes")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should be reachable here and is not:\n${out}")
  endif()
elseif(result EQUAL 0)
  message(FATAL_ERROR "${HEADER} is reachable, which this layer may not use")
elseif(missing EQUAL -1)
  message(FATAL_ERROR "the probe failed for another reason than ${HEADER} not found:\n${out}")
endif()
