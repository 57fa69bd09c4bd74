#!/usr/bin/env python3
"""Many devices at once: 16 velstro-cli jobs against 16 paced simulated
devices on this machine, beside one job alone before and after them.

Prints each job's wall time (the job's own "t" of its result) against the
single job's, and the CPU that velstro-cli (the parent and its 16 jobs) and
the simulators spent, per job, as a share of the job's wall time. The
simulators pace the line on the same cores, so their cost is shown apart.

Usage: bench/many_ports_bench.py [build-dir] [devices]
"""
import json
import os
import resource
import subprocess
import sys
import tempfile
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build/default"
count = int(sys.argv[2]) if len(sys.argv) > 2 else 16
cli = os.path.join(build, "cli", "velstro-cli")
devsim = os.path.join(build, "sim", "velstro-devsim")
ticks = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / ticks


def start_devices(n):
    sims = []
    for _ in range(n):
        p = subprocess.Popen([devsim, "--serve", "--paced"], stdout=subprocess.PIPE, text=True)
        sims.append((p, p.stdout.readline().strip()))
    return sims


def run(ports, work):
    """One velstro-cli run over the ports: (wall, cpu, {port: job seconds})."""
    args = [cli, "--json", "-l", f"{work}/h8s_user.bin", "-i", f"{work}/app.bin"]
    for port in ports:
        args += ["-p", port]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    out = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    jobs = {}
    for line in out.stdout.splitlines():
        o = json.loads(line)
        if o.get("event") == "result":
            if o["outcome"] != "done":
                sys.exit(f"job on {o.get('port', ports[0])} ended {o['outcome']}: {line}")
            jobs[o.get("port", ports[0])] = o["t"]
    if out.returncode != 0 or len(jobs) != len(ports):
        sys.exit(f"velstro-cli ended {out.returncode} with {len(jobs)} of {len(ports)} results")
    return wall, cpu, jobs


def main():
    work = tempfile.mkdtemp()
    with open(f"{work}/h8s_user.bin", "wb") as f:
        f.write(os.urandom(4096))
    with open(f"{work}/app.bin", "wb") as f:
        f.write(os.urandom(262144))
    sims = start_devices(count)
    ports = [path for _, path in sims]
    try:
        single = []
        wall, cpu, jobs = run(ports[:1], work)
        single.append((wall, cpu, jobs[ports[0]]))
        sim_before = sum(cpu_seconds(p.pid) for p, _ in sims)
        many_wall, many_cpu, many_jobs = run(ports, work)
        sim_cpu = sum(cpu_seconds(p.pid) for p, _ in sims) - sim_before
        wall, cpu, jobs = run(ports[:1], work)
        single.append((wall, cpu, jobs[ports[0]]))
    finally:
        for p, _ in sims:
            p.terminate()
            p.wait()

    single_job = sum(s[2] for s in single) / len(single)
    print(f"single job (before, after): {single[0][2]:.3f} s, {single[1][2]:.3f} s "
          f"(mean {single_job:.3f} s); velstro-cli CPU {single[0][1]:.3f} s, {single[1][1]:.3f} s "
          f"({100 * single[0][1] / single[0][2]:.2f} % of the job)")
    times = sorted(many_jobs.values())
    worst = times[-1] / single_job
    median = times[len(times) // 2] / single_job
    print(f"{count} jobs at once: job times {times[0]:.3f}..{times[-1]:.3f} s, "
          f"median {median:.4f}, worst {worst:.4f} x the single job (goal within 1.02); "
          f"all done after {many_wall:.3f} s")
    per_job = many_cpu / count
    print(f"velstro-cli CPU for the {count} jobs: {many_cpu:.3f} s, {per_job:.3f} s per job = "
          f"{100 * per_job / (sum(times) / count):.2f} % of a job's wall time (goal below 1 %)")
    print(f"simulators' CPU meanwhile: {sim_cpu:.3f} s, {sim_cpu / count:.3f} s per device")
    print(f"load average after: {os.getloadavg()[0]:.2f}")


main()
