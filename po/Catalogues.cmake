# The text catalogues compiled into a program (text/TextCatalogue.h): each po/<language>.po is
# checked and compiled by msgfmt (-c: the header, and every format a translation keeps the
# msgid's directives of), then its .mo bytes are written into a generated C++ source as a
# TextCatalogue_Mo named <prefix>_<language>, which the program hands to TextCatalogue_select.
# So the program needs no locale folder at run time, and the Windows build, which has no libintl,
# gets the same catalogues from the same step: only the build machine needs gettext's tools.
find_program(PM_MSGFMT msgfmt REQUIRED)

# pm_catalogues(<target> <prefix> <language>...): the catalogues as sources of <target>.
function(pm_catalogues target prefix)
  foreach(language IN LISTS ARGN)
    set(po ${PROJECT_SOURCE_DIR}/po/${language}.po)
    set(mo ${CMAKE_CURRENT_BINARY_DIR}/${language}.mo)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_${language}.cpp)
    add_custom_command(OUTPUT ${source}
      COMMAND ${PM_MSGFMT} -c -o ${mo} ${po}
      COMMAND ${CMAKE_COMMAND} -DMO=${mo} -DOUT=${source} -DNAME=${prefix}_${language} -DLANGUAGE=${language}
              -P ${PROJECT_SOURCE_DIR}/po/EmbedMo.cmake
      DEPENDS ${po} ${PROJECT_SOURCE_DIR}/po/EmbedMo.cmake
      COMMENT "Compiling the ${language} catalogue into ${prefix}_${language}.cpp" VERBATIM)
    target_sources(${target} PRIVATE ${source})
  endforeach()
endfunction()
