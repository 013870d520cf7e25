#!/usr/bin/python3
"""A folder mounted as a slow network share: a FUSE pass-through file system whose operations
sleep, for tests of Tarnwick on a share that answers slowly.

    slow_share.py ROOT MOUNTPOINT [--read-delay S] [--write-delay S] [--create-delay S]

ROOT is passed through to MOUNTPOINT. Each read from a file sleeps --read-delay seconds, each
write to one --write-delay seconds (the kernel hands over at most 128 KiB a write), each file
creation --create-delay seconds. Runs in the foreground until unmounted
(fusermount -u MOUNTPOINT).
"""
import argparse
import errno
import os
import time

import fusepy


class SlowPassThrough(fusepy.Operations):
    def __init__(self, root, read_delay, write_delay, create_delay):
        self.root = root
        self.read_delay = read_delay
        self.write_delay = write_delay
        self.create_delay = create_delay

    def _full(self, path):
        return os.path.join(self.root, path.lstrip("/"))

    def access(self, path, mode):
        if not os.access(self._full(path), mode):
            raise fusepy.FuseOSError(errno.EACCES)

    def getattr(self, path, fh=None):
        info = os.lstat(self._full(path))
        return {key: getattr(info, key) for key in (
            "st_atime", "st_ctime", "st_gid", "st_mode", "st_mtime", "st_nlink", "st_size",
            "st_uid")}

    def readdir(self, path, fh):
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
        os.utime(self._full(path), times)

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
        return os.open(self._full(path), flags)

    def create(self, path, mode, fi=None):
        time.sleep(self.create_delay)
        return os.open(self._full(path), os.O_WRONLY | os.O_CREAT | os.O_EXCL, mode)

    def read(self, path, size, offset, fh):
        time.sleep(self.read_delay)
        os.lseek(fh, offset, os.SEEK_SET)
        return os.read(fh, size)

    def write(self, path, data, offset, fh):
        time.sleep(self.write_delay)
        os.lseek(fh, offset, os.SEEK_SET)
        return os.write(fh, data)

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
    parser.add_argument("--create-delay", type=float, default=0.0)
    arguments = parser.parse_args()
    operations = SlowPassThrough(arguments.root, arguments.read_delay, arguments.write_delay,
                                 arguments.create_delay)
    fusepy.FUSE(operations, arguments.mountpoint, foreground=True, big_writes=True)


if __name__ == "__main__":
    main()
