"""A QEMU guest on Debian's own kernel, for running velstro-cli on real serial
drivers: the 8250 (a 16550A on guest ttyS1) and ftdi_sio (QEMU's FT232 on
/dev/ttyUSB0), each wired through QEMU's tty back end to a velstro-devsim
pseudo-terminal on the host.

The initramfs is built at run time from the build's velstro-cli and the
libraries it links, busybox-static, the probe, and the USB serial modules of
the installed kernel. The guest's console (ttyS0) carries one command at a
time and its answer (see guest_init.sh); QMP on a unix socket plugs the
adapter in and out and swaps what each port is wired to.
"""

import glob
import gzip
import json
import lzma
import os
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

SKIP = 77

# The FT232 needs the host controller of QEMU's -usb (UHCI on the pc machine)
# and the USB serial core; each module's own needs come from modules.dep.
USB_SERIAL_MODULES = ["usb-common", "usbcore", "uhci-hcd", "usbserial", "ftdi_sio"]


class Missing(Exception):
    """Something the guest needs is not installed: the test skips."""


def is_static_elf(path):
    """True for an ELF executable without a program interpreter."""
    with open(path, "rb") as f:
        head = f.read(64)
        if head[:4] != b"\x7fELF" or head[4] != 2:
            return False
        phoff, = struct.unpack_from("<Q", head, 32)
        phentsize, phnum = struct.unpack_from("<HH", head, 54)
        for i in range(phnum):
            f.seek(phoff + i * phentsize)
            if struct.unpack("<I", f.read(4))[0] == 3:  # PT_INTERP
                return False
    return True


def find_kernel():
    """The newest /boot/vmlinuz-* whose modules are installed."""
    found = []
    for path in glob.glob("/boot/vmlinuz-*"):
        version = path[len("/boot/vmlinuz-"):]
        if os.path.isfile(f"/lib/modules/{version}/modules.dep"):
            found.append((version, path))
    if not found:
        raise Missing("no kernel in /boot with its modules (Debian package linux-image-amd64)")
    version, path = sorted(found)[-1]
    if not os.access(path, os.R_OK):
        raise Missing(f"{path} is not readable by this user")
    return version, path


def find_prerequisites():
    qemu = shutil.which("qemu-system-x86_64")
    if qemu is None:
        raise Missing("qemu-system-x86_64 not found (Debian package qemu-system-x86)")
    busybox = next((p for p in ("/bin/busybox", "/usr/bin/busybox") if os.path.isfile(p)), None)
    if busybox is None or not is_static_elf(busybox):
        raise Missing("no static busybox (Debian package busybox-static)")
    version, kernel = find_kernel()
    return qemu, busybox, version, kernel


def prepare(programs, work, prefix):
    """Checks what a run in the guest needs and makes its work folder (work,
    emptied, or a new temporary one named from prefix). Returns
    ((qemu, busybox, version, kernel, work), None), or (None, exit status)
    after printing why: 1 (FAIL) for a program not built, SKIP for QEMU, a
    kernel or busybox missing."""
    for path in programs:
        if not os.access(path, os.X_OK):
            print(f"FAIL: {path} is not a program: build the default preset first")
            return None, 1
    try:
        qemu, busybox, version, kernel = find_prerequisites()
    except Missing as e:
        print(f"SKIP: {e}")
        return None, SKIP
    work = work or tempfile.mkdtemp(prefix=prefix)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    return (qemu, busybox, version, kernel, work), None


def shared_libraries(program):
    """The files the dynamic loader maps for program, as ldd names them."""
    out = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    libs = []
    for line in out.splitlines():
        m = re.search(r"(/\S+) \(0x", line)
        if m:
            libs.append(m.group(1))
    return libs


def module_files(version, names):
    """Paths of the modules named and of what they need, in loading order."""
    base = f"/lib/modules/{version}"
    deps = {}
    with open(f"{base}/modules.dep") as f:
        for line in f:
            target, _, needs = line.partition(":")
            deps[target] = needs.split()

    def key(path):
        name = os.path.basename(path).split(".ko")[0]
        return name.replace("-", "_")

    by_name = {key(p): p for p in deps}
    order = []

    def visit(path):
        if path in order:
            return
        # modules.dep lists the needs deepest last: load those first.
        for need in reversed(deps[path]):
            visit(need)
        order.append(path)

    for name in names:
        path = by_name.get(name.replace("-", "_"))
        if path is None:
            raise Missing(f"module {name} is not in {base}")
        visit(path)
    return [f"{base}/{p}" for p in order]


def module_bytes(path):
    """The module as insmod takes it: busybox's insmod may not decompress."""
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".xz"):
        return lzma.decompress(data)
    if path.endswith(".gz"):
        return gzip.decompress(data)
    if path.endswith(".zst"):
        zstd = shutil.which("zstd")
        if zstd is None:
            raise Missing(f"{path} is zstd-compressed and zstd is not installed")
        return subprocess.run([zstd, "-dc", path], capture_output=True, check=True).stdout
    return data


class Cpio:
    """An uncompressed newc archive, the kernel's initramfs format."""

    def __init__(self):
        self.parts = []
        self.ino = 1000
        self.dirs = set()

    def _entry(self, name, mode, data=b""):
        self.ino += 1
        name_bytes = name.encode() + b"\0"
        header = b"070701" + b"".join(b"%08X" % v for v in (
            self.ino, mode, 0, 0, 1, 0, len(data), 0, 0, 0, 0, len(name_bytes), 0))
        self.parts.append(header + name_bytes)
        self.parts.append(b"\0" * (-(110 + len(name_bytes)) % 4))
        self.parts.append(data)
        self.parts.append(b"\0" * (-len(data) % 4))

    def directory(self, name):
        name = name.strip("/")
        if not name or name in self.dirs:
            return
        self.directory(os.path.dirname(name))
        self.dirs.add(name)
        self._entry(name, 0o040755)

    def file(self, name, data, mode=0o644):
        name = name.strip("/")
        self.directory(os.path.dirname(name))
        self._entry(name, 0o100000 | mode, data)

    def copy(self, name, source, mode=0o755):
        with open(source, "rb") as f:
            self.file(name, f.read(), mode)

    def bytes(self):
        self._entry("TRAILER!!!", 0)
        return b"".join(self.parts)


def build_initramfs(path, busybox, version, programs, files):
    """programs: {guest path: host path}, with their libraries;
    files: {guest path: bytes}."""
    cpio = Cpio()
    for d in ("bin", "sbin", "usr/bin", "usr/sbin", "proc", "sys", "dev", "tmp", "work"):
        cpio.directory(d)
    here = os.path.dirname(os.path.abspath(__file__))
    cpio.copy("init", os.path.join(here, "guest_init.sh"))
    cpio.copy("bin/busybox", busybox)
    libs = set()
    for guest, host in programs.items():
        cpio.copy(guest, host)
        if not is_static_elf(host):
            libs.update(shared_libraries(host))
    for lib in sorted(libs):
        cpio.copy(lib, os.path.realpath(lib))
    load = []
    for module in module_files(version, USB_SERIAL_MODULES):
        name = "/modules/" + os.path.basename(module).split(".ko")[0] + ".ko"
        cpio.file(name, module_bytes(module))
        load.append(name)
    cpio.file("modules.load", ("\n".join(load) + "\n").encode())
    for guest, data in files.items():
        cpio.file(guest, data)
    with open(path, "wb") as f:
        f.write(cpio.bytes())


class GuestError(Exception):
    pass


class Guest:
    """A booted guest: commands on its console, QMP on a socket."""

    def __init__(self, qemu, kernel, initrd, work, tty_8250, tty_usb, log, cpus=1, devices=()):
        """devices: more -device arguments (USB hubs, say); cpus: the
        guest's processors."""
        self.work = work
        self.log = log
        self.qmp_path = os.path.join(work, "qmp.sock")
        if os.path.exists(self.qmp_path):
            os.unlink(self.qmp_path)
        self.buffer = b""
        self.next_id = 1
        args = [
            qemu, "-machine", "pc,accel=tcg", "-cpu", "max", "-m", "256", "-smp", str(cpus),
            "-nodefaults", "-no-user-config", "-display", "none", "-no-reboot",
            "-kernel", kernel, "-initrd", initrd,
            # No side-channel mitigations: under TCG their page-table
            # switches on every system call would dominate the guest's time.
            "-append", "console=ttyS0,115200 loglevel=1 panic=-1 rdinit=/init mitigations=off",
            "-chardev", "stdio,id=con,signal=off", "-serial", "chardev:con",
            "-chardev", f"serial,id=s1,path={tty_8250}", "-serial", "chardev:s1",
            "-chardev", f"serial,id=s2,path={tty_usb}",
            "-usb", "-device", "usb-serial,id=u0,chardev=s2",
            "-qmp", f"unix:{self.qmp_path},server=on,wait=off",
        ]
        for device in devices:
            args += ["-device", device]
        self.started = time.monotonic()
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=log, bufsize=0)
        _, ready = self._read_until(re.compile(rb"@@ready ([^\r\n]*)\r?\n"), 120)
        self.kernel_release = ready.group(1).decode()
        self.boot_seconds = time.monotonic() - self.started
        self.qmp = self._connect_qmp()

    # --- console -------------------------------------------------------
    def _read_until(self, pattern, timeout):
        end = time.monotonic() + timeout
        while True:
            m = pattern.search(self.buffer)
            if m:
                consumed = self.buffer[:m.end()]
                self.log.write(consumed)
                self.log.flush()
                self.buffer = self.buffer[m.end():]
                return consumed, m
            left = end - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                self.log.write(self.buffer)
                self.log.flush()
                raise GuestError("the guest did not answer within %.0f s (QEMU %s)" % (
                    timeout, "ended" if self.proc.poll() is not None else "still running"))
            ready, _, _ = select.select([self.proc.stdout], [], [], left)
            if ready:
                chunk = os.read(self.proc.stdout.fileno(), 65536)
                if not chunk:
                    continue
                self.buffer += chunk

    def run(self, command, timeout=60):
        """Runs one shell line in the guest; returns (status, stdout, stderr)."""
        cid = self.next_id
        self.next_id += 1
        if "\n" in command:
            raise ValueError("one line per command")
        self.proc.stdin.write(f"{cid} {command}\n".encode())
        consumed, m = self._read_until(re.compile(rb"@@end %d (\d+)\r?\n" % cid), timeout)
        text = consumed[:m.start()].decode(errors="replace").replace("\r\n", "\n")
        status = int(m.group(1))
        out_err = re.search(r"@@out %d\n(.*)@@err %d\n(.*)$" % (cid, cid), text, re.S)
        if out_err is None:
            raise GuestError(f"garbled answer to {command!r}: {text!r}")
        return status, out_err.group(1), out_err.group(2)

    # --- QMP -----------------------------------------------------------
    def _connect_qmp(self):
        end = time.monotonic() + 10
        while True:
            try:
                s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                s.connect(self.qmp_path)
                break
            except OSError:
                s.close()
                if time.monotonic() > end:
                    raise
                time.sleep(0.05)
        self.qmp_file = s.makefile("rwb", buffering=0)
        self._qmp_read()  # greeting
        self.command("qmp_capabilities")
        return s

    def _qmp_read(self):
        line = self.qmp_file.readline()
        if not line:
            raise GuestError("QMP closed")
        return json.loads(line)

    def command(self, name, **arguments):
        """A QMP command; returns its answer, raises on its error."""
        message = {"execute": name}
        if arguments:
            message["arguments"] = arguments
        self.qmp_file.write(json.dumps(message).encode() + b"\n")
        while True:
            answer = self._qmp_read()
            if "event" in answer:
                continue
            if "error" in answer:
                raise GuestError(f"QMP {name}: {answer['error'].get('desc')}")
            return answer.get("return")

    def rewire_8250(self, tty):
        """Puts ttyS1's far end on another host terminal."""
        self.command("chardev-change", id="s1",
                     backend={"type": "serial", "data": {"device": tty}})

    def unplug_usb(self):
        self.command("device_del", id="u0")

    def plug_usb(self, tty, chardev):
        """Plugs the FT232 back in, wired to tty through a new chardev."""
        self.command("chardev-add", id=chardev,
                     backend={"type": "serial", "data": {"device": tty}})
        self.command("device_add", driver="usb-serial", id="u0", chardev=chardev)

    def power_off(self, timeout=30):
        try:
            self.proc.stdin.write(b"0 poweroff -f\n")
            self.proc.wait(timeout)
        except (OSError, subprocess.TimeoutExpired):
            self.proc.kill()
            self.proc.wait()
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


class Devsim:
    """velstro-devsim on the host; its pseudo-terminal is the device's line."""

    def __init__(self, program, args, log):
        self.proc = subprocess.Popen([program] + args, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.tty = self.proc.stdout.readline().strip()
        if not self.tty.startswith("/dev/"):
            err = self.proc.stderr.read()
            raise GuestError(f"velstro-devsim {' '.join(args)} gave no terminal: {err.strip()}")
        self.log = log
        self.ended = None

    def stop(self):
        """Ends the simulator; returns (exit status, standard error)."""
        if self.ended is not None:
            return self.ended
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        try:
            _, err = self.proc.communicate(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            _, err = self.proc.communicate()
        self.ended = (self.proc.returncode, err)
        return self.ended
