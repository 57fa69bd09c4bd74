#!/bin/busybox sh
# The guest's /init: loads the USB serial modules, then runs the host's
# commands from the console (ttyS0) one line at a time. A line is
# "ID COMMAND"; the answer is
#   @@out ID / its standard output / @@err ID / its standard error / @@end ID STATUS
# Commands run in this shell, so a job started in the background with & can
# be signalled and waited for by later commands.
/bin/busybox --install -s
export PATH=/bin:/sbin:/usr/bin:/usr/sbin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
# Kernel messages stay in /dev/kmsg, off the console that carries answers.
dmesg -n 1

while read -r module; do
    insmod "$module" || echo "@@boot-error insmod $module"
done </modules.load

# The waits below look every 0.2 s: under TCG each look forks, and a
# tighter loop would take the guest's time from the job it watches.

# Waits until the job's --json output shows DONE bytes of phase PHASE, or
# the job PID has ended; fails after LIMIT seconds.
wait_progress() {
    file=$1 phase=$2 done_bytes=$3 looks=$(($4 * 5)) pid=$5
    while :; do
        last=$(grep "\"phase\":$phase,.*\"done\":" "$file" 2>/dev/null | tail -n 1)
        got=${last##*\"done\":}
        got=${got%%,*}
        [ -n "$got" ] && [ "$got" -ge "$done_bytes" ] && return 0
        kill -0 "$pid" 2>/dev/null || { echo "the job ended before $done_bytes bytes"; return 1; }
        looks=$((looks - 1))
        [ "$looks" -le 0 ] && { echo "no $done_bytes bytes after $4 s"; return 1; }
        usleep 200000
    done
}

# Waits until PATH exists; fails after LIMIT seconds.
wait_path() {
    looks=$(($2 * 5))
    until [ -e "$1" ]; do
        looks=$((looks - 1))
        [ "$looks" -le 0 ] && { echo "no $1 after $2 s"; return 1; }
        usleep 200000
    done
}

# Waits until a line matching PATTERN is in FILE; fails after LIMIT seconds.
wait_line() {
    looks=$(($3 * 5))
    until grep -q "$2" "$1" 2>/dev/null; do
        looks=$((looks - 1))
        [ "$looks" -le 0 ] && { echo "no \"$2\" after $3 s"; return 1; }
        usleep 200000
    done
}

# Waits until the job NAME (started with port_probe run /tmp/NAME) has
# ended, at most LIMIT seconds, then answers with its exit status; a job
# still running then is interrupted and reported.
wait_job() {
    name=$1 limit=$2
    if ! wait_path "/tmp/$name.status" "$limit" >/dev/null; then
        echo "still running after ${limit}s: interrupted"
        kill -INT "$(cat "/tmp/$name.pid")"
    fi
    wait "$(cat "/tmp/$name.probe")"
}

exec </dev/ttyS0 >/dev/ttyS0 2>&1
stty -echo
echo "@@ready $(uname -r)"
while IFS= read -r line; do
    id=${line%% *}
    eval "${line#* }" >/tmp/.out 2>/tmp/.err </dev/null
    status=$?
    echo "@@out $id"
    cat /tmp/.out
    echo "@@err $id"
    cat /tmp/.err
    echo "@@end $id $status"
done
poweroff -f
