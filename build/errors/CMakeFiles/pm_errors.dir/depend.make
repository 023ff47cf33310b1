# Empty dependencies file for pm_errors.
# This may be replaced when dependencies are built.
