file(REMOVE_RECURSE
  "libpm_errors.a"
)
