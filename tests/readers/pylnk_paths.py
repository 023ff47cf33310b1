#!/usr/bin/python3
# What pylnk (liblnk's Python binding) reads as the path, the working folder and the icon location
# of each shortcut named on the command line, ANSI strings taken in the code page given first:
# one JSON object per line, in order.
import json
import sys

import pylnk

codepage = sys.argv[1]
for name in sys.argv[2:]:
    link = pylnk.file()
    link.set_ascii_codepage(codepage)
    try:
        link.open(name)
        row = {"local": link.local_path, "network": link.network_path,
               "environment": link.environment_variables_location,
               "working_dir": link.working_directory, "icon": link.icon_location}
        link.close()
    except (IOError, OSError) as error:
        row = {"error": str(error)}
    print(json.dumps(row, ensure_ascii=False))
