#!/usr/bin/python3
# An SMB client that holds one file of a share open, as a Windows program holds a document: with
# the access, sharing and oplock it is given. It prints "held" once the server has granted the
# open (or "refused <status>" when it did not), waits for a line on its standard input, then
# writes that line through its handle at offset 0 and prints "wrote" or "write failed <status>",
# and closes (at the end of its input it closes without a write). A test uses it to hold a shortcut open across a fix and to see whether the
# client's later write still reaches the file the share shows.
#
# Usage: smb_hold.py SMB_CONF SHARE NAME USER PASSWORD ACCESS SHARING OPLOCK
#   ACCESS and SHARING are the NT access mask and share-access bits (hexadecimal); OPLOCK is
#   none, exclusive or batch.
#
# Debian 12's python3-samba offers samba.samba3.libsmb_samba_internal.Conn, whose create takes
# the oplock request in CreateFlags (the NT create flags: 2 exclusive, 4 batch) and whose
# loadparm must be the samba3 one (samba.samba3.param), else the connection is refused with an
# invalid parameter mix. It connects to port 445 only, which is why the suite runs its server in
# a network namespace of its own.
import sys

from samba import NTSTATUSError, credentials
from samba.samba3 import libsmb_samba_internal as libsmb
from samba.samba3 import param as s3param

OPLOCKS = {"none": 0, "exclusive": 2, "batch": 4}


def main():
    conf, share, name, user, password, access, sharing, oplock = sys.argv[1:9]
    lp = s3param.get_context()
    lp.load(conf)
    creds = credentials.Credentials()
    creds.guess(lp)
    creds.set_kerberos_state(credentials.DONT_USE_KERBEROS)
    creds.set_username(user)
    creds.set_password(password)
    conn = libsmb.Conn("127.0.0.1", share, lp, creds)
    try:
        fnum = conn.create(name, CreateFlags=OPLOCKS[oplock], DesiredAccess=int(access, 16),
                           ShareAccess=int(sharing, 16))
    except NTSTATUSError as e:
        print("refused 0x%08x" % (e.args[0] & 0xFFFFFFFF), flush=True)
        return 0
    print("held", flush=True)
    line = sys.stdin.readline()
    if not line:  # the test let go without a write
        conn.close(fnum)
        return 0
    line = line.rstrip("\n").encode()
    try:
        conn.write(fnum, line, 0)
        print("wrote", flush=True)
    except NTSTATUSError as e:
        print("write failed 0x%08x" % (e.args[0] & 0xFFFFFFFF), flush=True)
    conn.close(fnum)
    return 0


if __name__ == "__main__":
    sys.exit(main())
