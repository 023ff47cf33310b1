file(REMOVE_RECURSE
  "CMakeFiles/pm_codepage.dir/CodePage.cpp.o"
  "CMakeFiles/pm_codepage.dir/CodePage.cpp.o.d"
  "libpm_codepage.a"
  "libpm_codepage.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/pm_codepage.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
