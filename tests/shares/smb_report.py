#!/usr/bin/python3
# Another machine's run writing its report into a share's reports folder, as pathmend-cli.exe on
# a Windows client does: the file created only where its name is new (FILE_CREATE, which the
# server refuses for a name that exists), the run's lines in one write, then closed. Prints
# "created", or "refused <status>".
#
# Usage: smb_report.py SMB_CONF SHARE USER PASSWORD NAME LOCAL_FILE
#   NAME is the file's path in the share (backslashes), LOCAL_FILE holds the bytes to write.
import os
import sys

from samba import NTSTATUSError, credentials
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param as s3param

FILE_CREATE = 2
WRITE_ACCESS = 0x00120116  # FILE_GENERIC_WRITE


def main():
    conf, share, user, password, name, local = sys.argv[1:7]
    lp = s3param.get_context()
    lp.load(conf)
    creds = credentials.Credentials()
    creds.guess(lp)
    creds.set_kerberos_state(credentials.DONT_USE_KERBEROS)
    creds.set_username(user)
    creds.set_password(password)
    conn = libsmb.Conn("127.0.0.1", share, lp, creds)
    with open(local, "rb") as f:
        data = f.read()
    try:
        fnum = conn.create(name, DesiredAccess=WRITE_ACCESS, ShareAccess=0, CreateDisposition=FILE_CREATE)
        conn.write(fnum, data, 0)
        conn.close(fnum)
    except NTSTATUSError as e:
        # One write of a whole line: the four writers share one pipe.
        os.write(1, b"refused 0x%08x\n" % (e.args[0] & 0xFFFFFFFF))
        return 0
    os.write(1, b"created\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
