#!/bin/sh
# A real GVfs mount of a real SMB share, for the suite of rewrites in place: a Samba server of
# the suite's own on 127.0.0.1 (a private configuration, another port, the guest account
# writing as root), and a D-Bus session with gvfsd and gvfsd-fuse, through which gio mounts the
# share as a desktop does.
#   gvfs-share.sh start DIR PORT   prints the share's folder under the FUSE mount DIR/gvfs
#   gvfs-share.sh stop DIR         ends what start started, by the ids it noted
# Exit status 2 with one line on standard error when a program it needs is not installed.
set -eu
cmd=$1 dir=$2
if [ "$cmd" = stop ]; then
  fusermount3 -u "$dir/gvfs" 2>/dev/null || umount -l "$dir/gvfs" 2>/dev/null || true
  # The session in a process group of its own: its bus, gvfsd, gvfsd-fuse and the backends
  # the bus started for them; then the Samba server, by its pid file.
  [ -f "$dir/session.pid" ] && kill -- "-$(cat "$dir/session.pid")" 2>/dev/null || true
  [ -f "$dir/pid/smbd.pid" ] && kill "$(cat "$dir/pid/smbd.pid")" 2>/dev/null || true
  exit 0
fi
port=$3
for p in /usr/sbin/smbd /usr/libexec/gvfsd /usr/libexec/gvfsd-fuse dbus-run-session gio setsid; do
  command -v "$p" >/dev/null 2>&1 || { echo "no $p here (Samba, GVfs: gvfs-backends, gvfs-fuse)" >&2; exit 2; }
done
mkdir -p "$dir/share/links" "$dir/priv" "$dir/lock" "$dir/state" "$dir/cache" "$dir/pid" "$dir/gvfs" "$dir/run"
chmod 777 "$dir/share" "$dir/share/links"
chmod 700 "$dir/run"
cat > "$dir/smb.conf" <<CONF
[global]
  server role = standalone server
  smb ports = $port
  interfaces = 127.0.0.1
  bind interfaces only = yes
  private dir = $dir/priv
  lock directory = $dir/lock
  state directory = $dir/state
  cache directory = $dir/cache
  pid directory = $dir/pid
  log file = $dir/smbd.log
  map to guest = Bad User
  guest account = nobody
  server min protocol = SMB2
  load printers = no
  disable spoolss = yes
  store dos attributes = yes
  vfs objects = acl_xattr
[share]
  path = $dir/share
  read only = no
  guest ok = yes
  force user = root
CONF
/usr/sbin/smbd -D -s "$dir/smb.conf"
cat > "$dir/session.sh" <<SESSION
#!/bin/sh
echo "\$DBUS_SESSION_BUS_ADDRESS" > "$dir/bus"
export XDG_RUNTIME_DIR="$dir/run"
/usr/libexec/gvfsd --no-fuse > "$dir/gvfsd.log" 2>&1 &
/usr/libexec/gvfsd-fuse "$dir/gvfs" -f > "$dir/gvfsd-fuse.log" 2>&1 &
exec sleep 600
SESSION
chmod +x "$dir/session.sh"
setsid dbus-run-session -- "$dir/session.sh" > /dev/null 2>&1 &
echo $! > "$dir/session.pid"
for _ in $(seq 50); do [ -s "$dir/bus" ] && grep -q " $dir/gvfs " /proc/self/mountinfo && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(cat "$dir/bus") XDG_RUNTIME_DIR="$dir/run" \
  timeout 30 gio mount -a "smb://127.0.0.1:$port/share" > "$dir/gio.log" 2>&1
share="$dir/gvfs/smb-share:port=$port,server=127.0.0.1,share=share"
for _ in $(seq 50); do [ -d "$share/links" ] && break; sleep 0.1; done
[ -d "$share/links" ] || { echo "gio did not mount smb://127.0.0.1:$port/share" >&2; exit 1; }
echo "$share"
