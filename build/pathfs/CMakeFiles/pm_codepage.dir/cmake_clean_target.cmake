file(REMOVE_RECURSE
  "libpm_codepage.a"
)
