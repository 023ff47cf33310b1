# Empty compiler generated dependencies file for errors_tests.
# This may be replaced when dependencies are built.
