#!/usr/bin/python3
"""A folder mounted as a network share: a FUSE pass-through file system whose operations
sleep, or that refuses writes, for tests of Tarnwick on a share that answers slowly or that
the user may only read.

    slow_share.py ROOT MOUNTPOINT [--read-delay S] [--write-delay S] [--list-delay S]
                  [--read-only-switch PATH] [--stall-switch PATH]

ROOT is passed through to MOUNTPOINT. Each read from a file sleeps --read-delay seconds, each
write to one --write-delay seconds (the kernel hands over at most 128 KiB a write), each
listing of a folder --list-delay seconds. Wine lists the folder whenever it looks up a name
that does not exist yet, as for every new file, and does so in the calling thread; a delay in
the creation itself would stop Wine's server, and with it every Wine program, instead. While the file PATH exists, every change is refused with
"access denied", as a share that grants its users read access only (root included, whom
permission bits would not stop). While the file given by --stall-switch exists, every
listing of a folder waits until it is removed: a server that stops answering for as long
as a test wants. Runs in the foreground until unmounted
(fusermount -u MOUNTPOINT).
"""
import argparse
import errno
import os
import time

import fusepy


WRITE_FLAGS = os.O_WRONLY | os.O_RDWR | os.O_TRUNC | os.O_APPEND | os.O_CREAT


# The special values of a time in utimensat(), as they arrive here in nanoseconds.
UTIME_NOW = (1 << 30) - 1
UTIME_OMIT = (1 << 30) - 2


class SlowPassThrough(fusepy.Operations):
    # Times pass in whole nanoseconds, so that a copy keeps its source's time exactly.
    use_ns = True
    # Setting one time alone reaches utimens (without it, libfuse drops the change).
    flag_utime_omit_ok = 1

    def __init__(self, root, read_delay, write_delay, list_delay, read_only_switch,
                 stall_switch):
        self.root = root
        self.read_delay = read_delay
        self.write_delay = write_delay
        self.list_delay = list_delay
        self.read_only_switch = read_only_switch
        self.stall_switch = stall_switch

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def _writable(self):
        if self.read_only_switch and os.path.exists(self.read_only_switch):
            raise fusepy.FuseOSError(errno.EACCES)

    def __call__(self, operation, *arguments):
        if operation in ("chmod", "chown", "utimens", "mkdir", "rmdir", "unlink", "rename",
                         "truncate", "create", "write", "symlink", "link"):
            self._writable()
        return super().__call__(operation, *arguments)

    def access(self, path, mode):
        if mode & os.W_OK:
            self._writable()
        if not os.access(self._full(path), mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        info = os.lstat(self._full(path))
        attributes = {key: getattr(info, key) for key in (
            "st_gid", "st_mode", "st_nlink", "st_size", "st_uid")}
        for name in ("st_atime", "st_ctime", "st_mtime"):
            attributes[name] = getattr(info, name + "_ns")
        return attributes

    def readdir(self, path, fh):
        time.sleep(self.list_delay)
        while self.stall_switch and os.path.exists(self.stall_switch):
            time.sleep(0.1)
        return [".", ".."] + os.listdir(self._full(path))

    def statfs(self, path):
        info = os.statvfs(self._full(path))
        return {key: getattr(info, key) for key in (
            "f_bavail", "f_bfree", "f_blocks", "f_bsize", "f_favail", "f_ffree", "f_files",
            "f_flag", "f_frsize", "f_namemax")}

    def chmod(self, path, mode):
        os.chmod(self._full(path), mode)

    def chown(self, path, uid, gid):
        os.chown(self._full(path), uid, gid)

    def utimens(self, path, times=None):
        full = self._full(path)
        if not times:
            os.utime(full)
            return
        # A time left as it is (Windows sets the last-write time alone) or set to now.
        info = os.lstat(full)
        now = time.time_ns()
        kept = (info.st_atime_ns, info.st_mtime_ns)
        os.utime(full, ns=tuple(
            kept[index] if value == UTIME_OMIT else now if value == UTIME_NOW else value
            for index, value in enumerate(times)))

    def mkdir(self, path, mode):
        os.mkdir(self._full(path), mode)

    def rmdir(self, path):
        os.rmdir(self._full(path))

    def unlink(self, path):
        os.unlink(self._full(path))

    def rename(self, old, new):
        os.rename(self._full(old), self._full(new))

    def truncate(self, path, length, fh=None):
        with open(self._full(path), "r+b") as file:
            file.truncate(length)

    def open(self, path, flags):
        if flags & WRITE_FLAGS:
            self._writable()
        return os.open(self._full(path), flags)

    def create(self, path, mode, fi=None):
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        time.sleep(self.read_delay)
        # fusepy calls from several threads on one handle: a seek followed by a read could
        # return another thread's bytes, a positioned read cannot.
        return os.pread(fh, size, offset)

    def write(self, path, data, offset, fh):
        time.sleep(self.write_delay)
        return os.pwrite(fh, data, offset)

    def flush(self, path, fh):
        return 0

    def fsync(self, path, datasync, fh):
        os.fsync(fh)
        return 0

    def release(self, path, fh):
        os.close(fh)
        return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("mountpoint")
    parser.add_argument("--read-delay", type=float, default=0.0)
    parser.add_argument("--write-delay", type=float, default=0.0)
    parser.add_argument("--list-delay", type=float, default=0.0)
    parser.add_argument("--read-only-switch", default=None)
    parser.add_argument("--stall-switch", default=None)
    arguments = parser.parse_args()
    operations = SlowPassThrough(arguments.root, arguments.read_delay, arguments.write_delay,
                                 arguments.list_delay, arguments.read_only_switch,
                                 arguments.stall_switch)
    fusepy.FUSE(operations, arguments.mountpoint, foreground=True, big_writes=True)


if __name__ == "__main__":
    main()
