#!/usr/bin/env bash
# The README's section "Clerks, clients and folders", followed as written on this machine:
# its four shell blocks (as root; as each clerk; the clerk's start; as root when a clerk
# leaves) are taken from the README and run through bash with real users and a group made for
# the run, the example names and folders replaced by the run's own. Clerk bob has started the
# program once before (so his data folder exists), alice never has, and her desktop names
# another documents folder. Then: the program alice starts through the link finds the folders
# for the copies that root made, bob may write them and a client alice's program makes, an
# outsider reads nothing of them, and no clerk may remove the program. Then bob leaves: what he
# made is root's, alice writes on, and bob in a new login reads nothing of the office.
# Only root can make users: elsewhere the check skips (exit 77).
# Usage: OfficeSection_check.sh SOURCE_FOLDER PROGRAM_FILE
set -euo pipefail
source_folder=$1
program_file=$2

skip() {
  echo "skipped: $1"
  exit 77
}
fail() {
  echo "FAILED: $1" >&2
  exit 1
}
[[ $(id -u) == 0 ]] || skip "only root can make the office's users and group"
for tool in useradd userdel groupadd groupdel usermod gpasswd runuser pgrep flock; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

# ---- The README's blocks --------------------------------------------------------------------

# The fenced sh blocks of the section, each as one text.
blocks=()
block=""
inside=false
in_section=false
while IFS= read -r line; do
  if [[ $line == "## "* ]]; then
    [[ $line == "## Clerks, clients and folders" ]] && in_section=true || in_section=false
  elif $in_section && [[ $line == '```sh' ]]; then
    inside=true
    block=""
  elif $in_section && $inside && [[ $line == '```' ]]; then
    inside=false
    blocks+=("$block")
  elif $inside; then
    block+="$line"$'\n'
  fi
done <"$source_folder/README.md"
((${#blocks[@]} == 4)) || fail "the README's office section has ${#blocks[@]} shell blocks, not 4 (as root, as each clerk, the start, a clerk who leaves)"

run=qx$$
group=${run}pay alice=${run}alice bob=${run}bob outsider=${run}out
work=""

# The block with the README's example names and folders replaced by this run's; each must
# still be there, or the check no longer follows the README.
ours() {
  local text=$1
  text=${text//\/srv\/payroll/$folder}
  text=${text//\/opt\/quillex/$program}
  printf '%s' "$text" | sed -E "s/\\bpayroll\\b/$group/g; s/\\balice\\b/$alice/g; s/\\bbob\\b/$bob/g"
}
all_blocks=$(printf '%s' "${blocks[@]}")
for example in /srv/payroll /opt/quillex payroll alice bob; do
  grep -q -- "$example" <<<"$all_blocks" || fail "the README's office section no longer names $example"
done

# ---- The office -----------------------------------------------------------------------------

# Changes to the accounts: one run of this check at a time, when several run at once (they
# lock this file; the account tools replace /etc/passwd, so it cannot be the lock).
accounts() { flock "${BASH_SOURCE[0]}" "$@"; }
# The users this run makes carry this mark, and while it runs it holds the tests' accounts
# (a shared lock), so that what a killed run left is removed after the tests, and only then
# (tests/fixtures/RemoveTestAccounts.sh). What it starts does not keep the lock.
mark="Quillex office check"
exec {users}>>/tmp/qx-test-accounts.users
flock -s "$users"

started=()
cleanup() {
  local pid user
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  done
  # The group first: a run killed meanwhile leaves none without its users.
  getent group "$group" >/dev/null && accounts groupdel "$group" || true
  for user in "$alice" "$bob" "$outsider"; do
    id "$user" >/dev/null 2>&1 && accounts userdel -r "$user" >/dev/null 2>&1 || true
    rm -rf "/tmp/runtime-$user" # the program's runtime folder, without XDG_RUNTIME_DIR
  done
  [[ -z $work ]] || rm -rf "$work"
}
trap cleanup EXIT
work=$(mktemp -d /tmp/qx-office.XXXXXX)
folder=$work/srv/shared
program=$work/opt/program

umask 022
chmod 755 "$work"
for user in "$alice" "$bob" "$outsider"; do accounts useradd -m -c "$mark" -s /bin/bash "$user"; done

# The program as root built it: the program file and what it reads beside it.
bin=$program/build/release/bin
mkdir -p "$bin" "$program/scripts" "$work/srv"
cp "$source_folder/scripts/start" "$program/scripts/start"
# The program file is linked where it can be (nothing here changes it), the tables copied.
ln "$program_file" "$bin/" 2>/dev/null || cp "$program_file" "$bin/"
for file in "$(dirname "$program_file")"/{QUILLEX.FTT,MICR.ttf,TAXFORMS.ZUV}; do
  [[ -e $file ]] && cp "$file" "$bin/"
done

# Runs a block as user, in a fresh login environment, from the user's home.
as() {
  local user=$1 text=$2 home
  home=$(getent passwd "$user" | cut -d: -f6)
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 bash -e -c "cd; $text" {users}>&-
}

# Starts the program as user with the start block in the background and waits until made
# exists; pid is then the program's.
pid=""
start_until() {
  local user=$1 made=$2
  as "$user" "$(ours "${blocks[2]}")" >/dev/null 2>&1 &
  started+=("$!")
  for ((i = 0; i < 600; ++i)); do
    pid=$(pgrep -u "$user" -x quillex || true)
    [[ -n $pid && -d $made ]] && break
    sleep 0.1
  done
  [[ -n $pid && -d $made ]] || fail "the program $user started did not make $made"
  started+=("$pid")
}
stop() {
  kill "$1"
  while kill -0 "$1" 2>/dev/null; do sleep 0.1; done
}

bob_home=$(getent passwd "$bob" | cut -d: -f6)
start_until "$bob" "$bob_home/Documents/Quillex/2021/Data/Backup"
stop "$pid"

# Alice's desktop names another documents folder, as a German one does.
as "$alice" 'mkdir -p .config && echo "XDG_DOCUMENTS_DIR=\"\$HOME/Dokumente\"" >.config/user-dirs.dirs'

accounts bash -e -c "$(ours "${blocks[0]}")" || fail "the block for root failed"
for user in "$alice" "$bob"; do as "$user" "$(ours "${blocks[1]}")" || fail "the block for each clerk failed for $user"; done

# ---- What it gives --------------------------------------------------------------------------

[[ $(stat -c %a:%G "$folder") == 2770:$group ]] || fail "the shared folder is $(stat -c %a:%G "$folder")"
for data in "$(getent passwd "$alice" | cut -d: -f6)/Dokumente" "$bob_home/Documents"; do
  [[ $(readlink "$data/Quillex/2021/Data") == "$folder" ]] || fail "$data/Quillex/2021/Data is no link to the shared folder"
done
[[ -d $bob_home/Documents/Quillex/2021/Data.own/Backup ]] || fail "bob's own data folder was not kept as Data.own"

start_until "$alice" "$folder/Quarterly_Data"
mask=$(awk '/^Umask:/ { print $2 }' "/proc/$pid/status")
[[ $mask == 0007 ]] || fail "the program started by the start block runs with umask $mask"
stop "$pid"
for made in Backup Quarterly_Data; do
  [[ $(stat -c %U:%G "$folder/$made") == "root:$group" && $(stat -c %A "$folder/$made") == drwxrws--- ]] ||
    fail "$made, made by root's block, is $(stat -c %U:%G:%A "$folder/$made")"
done
# A client alice's program makes in the shared folder.
as "$alice" "umask $mask; echo client >'$folder/ACME.P21'"
[[ $(stat -c %a:%G "$folder/ACME.P21") == 660:$group ]] || fail "alice's client is $(stat -c %a:%G "$folder/ACME.P21")"

as "$bob" "echo changed >>'$folder/ACME.P21'; echo copy >'$folder/Backup/ACME.P21'" ||
  fail "bob cannot write what alice made"
as "$bob" "echo table >'$bin/QUILLEX.ST'" || fail "bob cannot make a table in the program's folder"
[[ $(stat -c %G "$bin/QUILLEX.ST") == "$group" ]] || fail "a table bob makes is not the group's"
for user in "$alice" "$bob"; do
  if as "$user" "rm -f '$bin/quillex'" 2>/dev/null; then fail "$user may remove the program"; fi
done
for what in "cat '$folder/ACME.P21'" "ls '$folder'" "cat '$folder/Backup/ACME.P21'"; do
  if as "$outsider" "$what" >/dev/null 2>&1; then fail "the outsider may run: $what"; fi
done

# ---- A clerk who leaves ---------------------------------------------------------------------

# The block names bob, who leaves; what he made in the shared folder and the program's is root's.
accounts bash -e -c "$(ours "${blocks[3]}")" || fail "the block for a clerk who leaves failed"
for made in "$folder/Backup/ACME.P21" "$bin/QUILLEX.ST"; do
  [[ $(stat -c %U:%G "$made") == "root:$group" ]] || fail "$made, bob's, is $(stat -c %U:%G "$made") after he left"
done
# Alice writes on, and puts a new copy in place of bob's as the program does (by renaming).
as "$alice" "echo changed >>'$folder/ACME.P21'; echo copy >'$folder/Backup/new' && mv -f '$folder/Backup/new' '$folder/Backup/ACME.P21'" ||
  fail "alice cannot work on in the folders after bob left"
for what in "cat '$folder/ACME.P21'" "ls '$folder'" "cat '$folder/Backup/ACME.P21'" "echo x >>'$bin/QUILLEX.ST'"; do
  if as "$bob" "$what" >/dev/null 2>&1; then fail "bob, who left, may run: $what"; fi
done
echo "The README's office section works as written."
