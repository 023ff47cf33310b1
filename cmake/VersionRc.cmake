# The VERSIONINFO statement of pathmend.exe, written from res/Version.cpp, which stays the one
# place where the version block's facts are kept (the Qt host reads the same data). The resource
# compiler cannot read C++ data, so the file's initialisers are read here with patterns that
# match its layout exactly; a layout they do not match stops the configuration instead of
# producing a block that quietly differs from the data. CMake configures again whenever
# res/Version.cpp changes.
#
# pm_version_rc(<Version.cpp> <output .rc>)
function(pm_version_rc source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)

  set(sp "[ \t\r\n]*")
  if(NOT text MATCHES "Res_version${sp}=${sp}\\{([^;]*)\\};")
    message(FATAL_ERROR "${source}: no initialiser of Res_version for pm_version_rc")
  endif()
  # The initialiser as a list of its leading scalars: the two versions, the OS, the type, the
  # language and the code page; each is checked for the form it must have.
  string(REGEX REPLACE "[ \t\r\n{}]" "" init "${CMAKE_MATCH_1}")
  string(REPLACE "," ";" init "${init}")
  set(forms "[0-9]+;[0-9]+;[0-9]+;[0-9]+;[0-9]+;[0-9]+;[0-9]+;[0-9]+;0x[0-9A-Fa-f]+U?L?;0x[0-9A-Fa-f]+U?L?;0x[0-9A-Fa-f]+;[0-9]+")
  set(fields "")
  foreach(i RANGE 11)
    list(GET init ${i} value)
    list(GET forms ${i} form)
    if(NOT value MATCHES "^${form}$")
      message(FATAL_ERROR "${source}: Res_version's field ${i} (${value}) is not in the form pm_version_rc reads")
    endif()
    string(REGEX MATCH "^(0x[0-9A-Fa-f]+|[0-9]+)" value "${value}")
    list(APPEND fields ${value})
  endforeach()
  list(SUBLIST fields 0 4 fileVersion)
  list(SUBLIST fields 4 4 productVersion)
  string(REPLACE ";" "," fileVersion "${fileVersion}")
  string(REPLACE ";" "," productVersion "${productVersion}")
  list(GET fields 8 fileOS)
  list(GET fields 9 fileType)
  list(GET fields 10 language)
  list(GET fields 11 codePage)
  math(EXPR langHex "${language}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR cpHex "${codePage}" OUTPUT_FORMAT HEXADECIMAL)
  # The block's key is the language and the code page as eight hexadecimal digits.
  string(REGEX REPLACE "^0x" "" langHex ${langHex})
  string(REGEX REPLACE "^0x" "" cpHex ${cpHex})
  string(LENGTH "${langHex}" n)
  math(EXPR pad "4 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(langHex "${zeros}${langHex}")
  string(LENGTH "${cpHex}" n)
  math(EXPR pad "4 - ${n}")
  string(REPEAT "0" ${pad} zeros)
  set(cpHex "${zeros}${cpHex}")
  string(TOLOWER "${langHex}${cpHex}" blockKey)
  # The resource's own language, as the LANGUAGE statement takes it: primary and sub-language.
  math(EXPR primaryLang "${language} & 0x3ff")
  math(EXPR subLang "${language} >> 10")

  # The strings: every {"Name", "value"} pair of the table, in its order. Values with a
  # backslash or a quote would need their C escapes undone; none has one, and one that does
  # stops the configuration rather than being written wrongly.
  if(NOT text MATCHES "kStrings\\[\\]${sp}=${sp}\\{([^;]*)\\};")
    message(FATAL_ERROR "${source}: no kStrings table for pm_version_rc")
  endif()
  set(table "${CMAKE_MATCH_1}")
  string(REGEX MATCHALL "\\{${sp}\"[^\"\\\\]*\"${sp},${sp}\"[^\"\\\\]*\"${sp}\\}" pairs "${table}")
  string(REGEX MATCHALL "\\{" braces "${table}")
  list(LENGTH pairs pairCount)
  list(LENGTH braces braceCount)
  if(NOT pairCount EQUAL braceCount OR pairCount EQUAL 0)
    message(FATAL_ERROR "${source}: a version string pm_version_rc cannot read as plain text")
  endif()
  set(values "")
  foreach(pair IN LISTS pairs)
    string(REGEX MATCH "\"([^\"]*)\"${sp},${sp}\"([^\"]*)\"" unused "${pair}")
    string(APPEND values "            VALUE \"${CMAKE_MATCH_1}\", \"${CMAKE_MATCH_2}\"\n")
  endforeach()

  file(WRITE ${output}.tmp
"// Generated from ${source} by cmake/VersionRc.cmake; edit that file, not this one.
#pragma code_page(65001)
LANGUAGE ${primaryLang}, ${subLang}
1 VERSIONINFO
 FILEVERSION ${fileVersion}
 PRODUCTVERSION ${productVersion}
 FILEFLAGSMASK 0x3fL
 FILEFLAGS 0x0L
 FILEOS ${fileOS}L
 FILETYPE ${fileType}L
 FILESUBTYPE 0x0L
BEGIN
    BLOCK \"StringFileInfo\"
    BEGIN
        BLOCK \"${blockKey}\"
        BEGIN
${values}        END
    END
    BLOCK \"VarFileInfo\"
    BEGIN
        VALUE \"Translation\", ${language}, ${codePage}
    END
END
")
  # Rewritten only when it changed, so that a reconfiguration does not relink the program.
  file(COPY_FILE ${output}.tmp ${output} ONLY_IF_DIFFERENT)
  file(REMOVE ${output}.tmp)
endfunction()
