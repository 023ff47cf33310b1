# Empty dependencies file for pm_codepage.
# This may be replaced when dependencies are built.
