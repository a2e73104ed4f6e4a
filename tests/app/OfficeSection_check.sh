#!/usr/bin/env bash
# The README's section "Clerks, clients and folders", followed as written on this machine: its
# six shell blocks (root's set-up; root putting the clerks in the group; as each clerk; the
# clerk's start; as root when a clerk leaves; root shutting a clerk out of one client), which
# run the office program, are taken from the README and run through bash with real users and a
# group made for the run, the example names and folders replaced by the run's own. Clerk bob
# has started the program once before (so his data folder exists), alice never has, and her
# desktop names another documents folder. Then: the program alice starts through the link,
# asking Qt for a plugin that bob put in the program's folder with a qt.conf, reads and loads
# neither, and finds the folders for the copies that root made, bob may write them and a client alice's program makes, an outsider
# reads nothing of them, and no clerk may remove the program. Root shuts bob out of alice's
# client, again and again while alice exchanges its name with a link to a file of root's, which
# stays as it was, and then bob reads nothing of the client. Bob makes a client, backs it up
# and posts it (the program's OfficeClerk tests, run as him), and before he leaves lays links in
# the folders to alice's private client and to a file in her home, and setuid programs, puts a
# file on a disk of his mounted in the shared folder, and keeps a session running that holds the
# group, a client open, and its working folder in Backup/; root runs its set-up again. Then bob
# leaves: nothing of alice's or root's, in the office or out of it, changes owner or mode, nor
# the disk mounted below; what he made is root's, and runs as nobody else; his running session
# reads, writes, renames and removes nothing there any more; alice posts, closes the quarter,
# backs up, restores and prints W-2s on what he made, bob in a new login reads nothing of the
# office, and root's set-up, run again, does not put him back in the group. Root's blocks, run
# again while alice swaps Backup with a link to a folder or a file of root's or of hers, change
# nothing the link leads to; the command the program gives for a client with a second name,
# which alice reaches through her data folder, removes only the other name; and a program bob
# made his group's keeps no right of the group once he has left.
# Only root can make users: elsewhere the check skips (exit 77).
# Usage: OfficeSection_check.sh SOURCE_FOLDER PROGRAM_FILE CLERK_TESTS PLANTED_PLUGIN SWAPPER OFFICE_PROGRAM
# (CLERK_TESTS: the program's test executable that holds the OfficeClerk tests; PLANTED_PLUGIN:
# a Qt platform theme "planted" that makes the file QX_PLANTED_MARKER names when it is loaded;
# SWAPPER: qx_swap_names, which swaps two names again and again; OFFICE_PROGRAM: the office
# program root's blocks run, which the build puts beside the program file)
set -euo pipefail
source_folder=$1
program_file=$2
clerk_tests=$3
planted_plugin=$4
swapper=$5
office_program=$6

skip() {
  echo "skipped: $1"
  exit 77
}
fail() {
  echo "FAILED: $1" >&2
  exit 1
}
[[ $(id -u) == 0 ]] || skip "only root can make the office's users and group"
for tool in useradd userdel groupadd groupdel runuser pgrep flock getfacl unshare; do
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
((${#blocks[@]} == 6)) ||
  fail "the README's office section has ${#blocks[@]} sh blocks, not 6 (set-up, clerks, link, start, leave, shut-out)"

# The names carry the mark of the suite's run (tests/CMakeLists.txt), whose check of what it
# left judges them, and this check's own.
run=qx${QX_TEST_RUN:-0}-$$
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
for example in /srv/payroll /opt/quillex/build/release/bin/qxoffice payroll alice bob ACME; do
  grep -q -- "$example" <<<"$all_blocks" || fail "the README's office section no longer names $example"
done

# ---- The office -----------------------------------------------------------------------------

# Changes to the accounts: one at a time, of this check's runs and of the tests that make their
# accounts alike (the lock of TwoUsers.h; the account tools refuse to work while another holds
# /etc/group, and replace /etc/passwd, so it cannot be the lock).
accounts() { flock /tmp/qx-test-accounts.lock "$@"; }
# The users this run makes carry this mark, and while it runs it holds the tests' accounts
# (a shared lock), so that what a killed run left is removed after the tests, and only then
# (tests/fixtures/RemoveTestAccounts.sh). What it starts does not keep the lock.
mark="Quillex office check"
exec {users}>>/tmp/qx-test-accounts.users
flock -s "$users"

started=()
stick=""
cleanup() {
  local pid user
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${started[@]}"; do
    while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  done
  [[ -z $stick ]] || umount -l "$stick" || true
  # The group first: a run killed meanwhile leaves none without its users.
  getent group "$group" >/dev/null && accounts groupdel "$group" || true
  for user in "$alice" "$bob" "$outsider"; do
    rm -rf "/tmp/runtime-$user" # the program's runtime folder, without XDG_RUNTIME_DIR
    id "$user" >/dev/null 2>&1 || continue
    # What their programs left in the shared temporary folders (Qt's runtime folder, a test's
    # home), which their account's removal does not take.
    find /tmp /var/tmp /dev/shm -mindepth 1 -maxdepth 1 -user "$user" -exec rm -rf {} + 2>/dev/null || true
    accounts userdel -r "$user" >/dev/null 2>&1 || true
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
# The program files are linked where they can be (nothing here changes them), the tables copied.
for file in "$program_file" "$office_program"; do ln "$file" "$bin/" 2>/dev/null || cp "$file" "$bin/"; done
for file in "$(dirname "$program_file")"/{QUILLEX.FTT,MICR.ttf,TAXFORMS.ZUV}; do
  [[ -e $file ]] && cp "$file" "$bin/"
done

# Runs a block as user, in a fresh login environment, from the user's home.
as() {
  local user=$1 text=$2 home
  home=$(getent passwd "$user" | cut -d: -f6)
  runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" PATH=/usr/local/bin:/usr/bin:/bin \
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 QX_TEST_RUN="${QX_TEST_RUN:-}" bash -e -c "cd; $text" {users}>&-
}

# Runs the disabled OfficeClerk test named of the program's tests as user, a clerk at work in
# the office (the shared folder, or the path to it given) through the start block's umask,
# with the screen and fonts ctest gives the tests; its output is kept for a failure's message.
clerk_runs() {
  local user=$1 test=OfficeClerk.DISABLED_$2 log=$work/$1-$2.log office=${3:-$folder}
  if ! as "$user" "umask 007; QX_OFFICE_FOLDER='$office' QX_OFFICE_PROGRAM='$bin' QX_OFFICE_BACKUP='$folder/bobsaved' \
      QX_OFFICE_CLIENT='${office_client:-}' \
      QT_QPA_PLATFORM='${QT_QPA_PLATFORM:-offscreen}' QT_QPA_FONTDIR='${QT_QPA_FONTDIR:-/usr/share/fonts}' \
      '$clerk_tests' --gtest_also_run_disabled_tests --gtest_filter='$test'" >"$log" 2>&1 || ! grep -q '^\[  PASSED  \] 1 test' "$log"; then
    cat "$log" >&2
    fail "$test, run as $user, failed"
  fi
}

# Starts the program as user with the start block in the background, after the commands
# before where given, and waits until made exists; pid is then the program's.
pid=""
start_until() {
  local user=$1 made=$2 before=${3:-}
  as "$user" "$before$(ours "${blocks[3]}")" >/dev/null 2>&1 &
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

# Alice swaps the name given in the shared folder with a link of hers (swap) to the target
# given, again and again, until stop_swapping; the link is then gone and the name's file where
# it was.
swapping=""
swap_with_link_to() {
  rm -f "$work/stop"
  as "$alice" "ln -sfT '$2' '$folder/swap' && exec '$swapper' '$folder/$1' '$folder/swap' '$work/stop'" \
    >"$work/swaps.log" 2>&1 &
  swapping=$!
  started+=("$swapping")
  for ((i = 0; i < 300; ++i)); do
    grep -q '^swapping' "$work/swaps.log" && return
    kill -0 "$swapping" 2>/dev/null || break
    sleep 0.1
  done
  fail "alice could not swap $1 with a link: $(cat "$work/swaps.log")"
}
stop_swapping() {
  touch "$work/stop"
  wait "$swapping" || fail "alice's swapping with a link failed: $(cat "$work/swaps.log")"
  rm "$folder/swap"
}

bob_home=$(getent passwd "$bob" | cut -d: -f6)
alice_home=$(getent passwd "$alice" | cut -d: -f6)
start_until "$bob" "$bob_home/Documents/Quillex/2021/Data/Backup"
stop "$pid"

# Alice's desktop names another documents folder, as a German one does.
as "$alice" 'mkdir -p .config && echo "XDG_DOCUMENTS_DIR=\"\$HOME/Dokumente\"" >.config/user-dirs.dirs'

accounts bash -e -c "$(ours "${blocks[0]}")" || fail "root's set-up failed"
accounts bash -e -c "$(ours "${blocks[1]}")" || fail "root's block that puts the clerks in the group failed"
for user in "$alice" "$bob"; do
  as "$user" "$(ours "${blocks[2]}")" || fail "the block for each clerk failed for $user"
done

# ---- What it gives --------------------------------------------------------------------------

[[ $(stat -c %a:%G "$folder") == 2770:$group ]] || fail "the shared folder is $(stat -c %a:%G "$folder")"
for data in "$(getent passwd "$alice" | cut -d: -f6)/Dokumente" "$bob_home/Documents"; do
  [[ $(readlink "$data/Quillex/2021/Data") == "$folder" ]] || fail "$data/Quillex/2021/Data is no link to the shared folder"
done
[[ -d $bob_home/Documents/Quillex/2021/Data.own/Backup ]] || fail "bob's own data folder was not kept as Data.own"

# A qt.conf that would send Qt for its plugins where there are none, and a plugin, that bob puts
# in the program's folder: the program alice starts, asking Qt for that plugin, takes neither
# (it has made her settings' folder, so Qt has started).
as "$bob" "printf '[Paths]\\nPrefix=/nonexistent\\n' >'$bin/qt.conf'
  mkdir '$bin/platformthemes' && cp '$planted_plugin' '$bin/platformthemes/libplanted.so'" ||
  fail "bob cannot make files in the program's folder"
start_until "$alice" "$alice_home/.config/Quillex" "export QT_QPA_PLATFORMTHEME=planted QX_PLANTED_MARKER=\$HOME/planted; "
[[ ! -e $alice_home/planted ]] || fail "the program alice started loaded the plugin bob put in the program's folder"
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
# Bob's client, its copies in Backup/, and the tables his first open makes in the program's folder.
clerk_runs "$bob" MakesTheClientBacksItUpAndPostsIt
for made in "$folder/PAY.P21" "$folder/Backup/PAY.P21" "$bin/QUILLEX.ST"; do
  [[ $(stat -c %U:%G "$made") == "$bob:$group" ]] || fail "$made, which bob made, is $(stat -c %U:%G "$made")"
done
for user in "$alice" "$bob"; do
  if as "$user" "rm -f '$bin/quillex'" 2>/dev/null; then fail "$user may remove the program"; fi
done
for what in "cat '$folder/ACME.P21'" "ls '$folder'" "cat '$folder/Backup/ACME.P21'"; do
  if as "$outsider" "$what" >/dev/null 2>&1; then fail "the outsider may run: $what"; fi
done

# A file and a folder of root's outside the office, which clerks put links to in its place, and
# all that tells whether a step changed them: owner, group, mode and access list.
echo secret >"$work/root-file"
mkdir "$work/root-folder"
chmod 600 "$work/root-file"
chmod 700 "$work/root-folder"
roots_state() {
  stat -c '%n %a %U:%G' "$work/root-file" "$work/root-folder" && getfacl -cp "$work/root-file" "$work/root-folder"
}
roots_before=$(roots_state)

# ---- A clerk shut out of one client ---------------------------------------------------------

# Root shuts bob out of alice's client ACME, 100 times while alice exchanges the client's name
# with a link to root's file, which stays as it was; run once more, bob reads none of the
# client's files. Its copy in Backup/ is his own, which no entry keeps him out of: the step
# names it, leaves it, and so ends with 1.
as "$alice" "umask $mask; for kind in C21 Dep Pos; do echo \$kind >'$folder/ACME.'\$kind; done"
shut_out=$(ours "${blocks[5]}")
swap_with_link_to ACME.P21 "$work/root-file"
for ((run = 0; run < 100; ++run)); do bash -c "$shut_out" >/dev/null 2>&1 || true; done
stop_swapping
[[ $(roots_state) == "$roots_before" ]] ||
  fail "the shut-out, run while alice swapped the client's name with a link, changed root's file:"$'\n'"$(roots_state)"
! bash -e -c "$shut_out" >"$work/shut-out.log" 2>&1 || fail "the shut-out passed over no copy of bob's own"
refused=$(grep -v '^changed: ' "$work/shut-out.log") || true
[[ $(wc -l <<<"$refused") == 1 && $refused == "left as it was: $folder/Backup/ACME.P21, a file of $bob's own, not the "* ]] ||
  fail "the shut-out failed: $(cat "$work/shut-out.log")"
for file in ACME.P21 ACME.C21 ACME.Dep ACME.Pos; do
  if as "$bob" "cat '$folder/$file'" >/dev/null 2>&1; then fail "bob, shut out of the client, reads $file"; fi
done

# ---- A client with a second name ------------------------------------------------------------

# Bob gives his client a second name in his home (in the shared folder, where his home lies on
# another disk). Alice, who opens it through her data folder, is refused with the command an
# administrator runs, the office program's step for the client's path as she gave it and its
# inode: run as printed, it removes the other name and leaves the client's own.
second=$bob_home/PAY.second
as "$bob" "ln '$folder/PAY.P21' '$second'" 2>/dev/null || {
  second=$folder/Quarterly_Data/PAY.second
  as "$bob" "ln '$folder/PAY.P21' '$second'"
}
clerk_runs "$alice" IsRefusedOpeningAClientWithASecondName "$alice_home/Dokumente/Quillex/2021/Data"
refusal=$work/$alice-IsRefusedOpeningAClientWithASecondName.log
command=$(sed -n "s/^Refused: .*(\('[^']*' remove-second-names .*\)), then try again\.\$/\1/p" "$refusal")
[[ $command == "'$bin/qxoffice' remove-second-names '$alice_home/Dokumente/Quillex/2021/Data/PAY.P21' '$(stat -c %Hd:%Ld:%i "$folder/PAY.P21")'" ]] ||
  fail "alice's refusal of the client with a second name gives no command for the client: $(cat "$refusal")"
bash -c "$command" >"$work/second.log" 2>&1 ||
  fail "the command given for a client with a second name failed: $(cat "$work/second.log")"
names=$(stat -c %h "$folder/PAY.P21" 2>&1) || true
[[ ! -e $second && $names == 1 ]] ||
  fail "the command given for a client with a second name, run as printed, left the client $names, $second: $command"

# ---- A clerk who leaves ---------------------------------------------------------------------

# Alice's private clients in the office and a file in her home, and bob's links to them, in the
# shared folder, in Backup/ and in the program's folder (among the tables' names).
# Beside each of her clients, bob lays what a command cut short leaves: its marker, which names
# the client's files (inode and birth) and copies of his, of his own client's backup, beside
# the client (File > Restore) or in Backup/ (posting), for himself alone or for the group to
# read: client, command, where its copies lie (their names in the marker), bob's umask.
plants=("PRIV|File restore|.qxsaved|077" "PRIVG|File restore|.qxsaved|027" "PRIVP|Posting|Backup|027")
private_clients=()
for plant in "${plants[@]}"; do private_clients+=("${plant%%|*}"); done
as "$alice" "umask 077; cd '$folder' && for client in ${private_clients[*]}; do
    for e in P21 C21 Dep Pos; do [ ! -e PAY.\$e ] || cp PAY.\$e \$client.\$e; done
  done
  echo notes >~/notes.txt"
private_state() { (cd "$folder" && for client in "${private_clients[@]}"; do sha256sum "$client.P21" "$client.C21"; done); }
private_before=$(private_state)
links=("$folder/PRIV shortcut" "$folder/alice notes" "$folder/Backup/PRIV.P21" "$bin/QUILLEX.notes")
as "$bob" "ln -s PRIV.P21 '${links[0]}'; ln -s '$alice_home/notes.txt' '${links[1]}'
  ln -s ../PRIV.P21 '${links[2]}'; ln -s '$alice_home/notes.txt' '${links[3]}'"
for plant in "${plants[@]}"; do
  IFS='|' read -r client command copies mask <<<"$plant"
  if [[ $copies == Backup ]]; then
    names=("$client.C21" "$client.P21") at=("Backup/$client.C21" "Backup/$client.P21")
  else
    names=("$client.C21$copies" "$client.P21$copies") at=("${names[@]}")
  fi
  as "$bob" "cd '$folder' && umask $mask && cp Backup/PAY.C21 '${at[0]}' && cp Backup/PAY.P21 '${at[1]}' &&
    printf '%s\n%s\n%s\nclient %s\nclient %s\ncopy %s\ncopy %s\n' '$command' '${names[0]}' '${names[1]}' \
      \"\$(stat -c '%i %.9W' $client.C21)\" \"\$(stat -c '%i %.9W' $client.P21)\" \
      \"\$(stat -c '%i %.9W' '${at[0]}')\" \"\$(stat -c '%i %.9W' '${at[1]}')\" >$client.P21.qxrestore"
done
# He keeps a backup of each the group may read in a folder of his, and a help page in the
# program's folder.
as "$bob" "cd '$folder' && umask 022 && mkdir bobsaved && for client in ${private_clients[*]}; do
    cp Backup/PAY.C21 bobsaved/\$client.C21 && cp Backup/PAY.P21 bobsaved/\$client.P21
  done && mkdir '$bin/Help' && echo page >'$bin/Help/1.html'"
# And programs of his that run as him (setuid) or his group, which must not run as root's.
as "$bob" "cp /bin/true '$folder/tool'; cp /bin/true '$bin/QUILLEX.tool'; chmod 6755 '$folder/tool' '$bin/QUILLEX.tool'"
# A disk mounted in the shared folder (a memory disk here, where root may mount one), with a
# file of bob's on it: it is no part of the folder, and root's blocks leave it as it was.
mkdir "$folder/stick"
owners=uid=$(id -u "$bob"),gid=$(getent group "$group" | cut -d: -f3)
if mount -t tmpfs -o "size=1m,mode=0770,$owners" qx-office-stick "$folder/stick"; then
  stick=$folder/stick
  as "$bob" "echo copy >'$stick/PAY.P21'"
fi
# Every file below the folders given that bob does not own, with its owner, group and mode
# (a link's own, not its target's).
others_files() { find "$@" ! -user "$bob" -printf '%p %u:%g %m\n' | sort; }
others_before=$(others_files "$alice_home" "$folder" "$bin")
# Root runs the set-up again (it leaves bob's tables as they are, and says so): it changes
# nothing a link leads to.
setup=$(ours "${blocks[0]}")
accounts bash -c "$setup" >/dev/null 2>&1 || true
# And again and again while alice swaps Backup with a link to a file of root's, then to a
# folder of root's: neither changes.
for target in "$work/root-file" "$work/root-folder"; do
  swap_with_link_to Backup "$target"
  for ((run = 0; run < 100; ++run)); do accounts bash -c "$setup" >/dev/null 2>&1 || true; done
  stop_swapping
done
[[ $(roots_state) == "$roots_before" ]] ||
  fail "root's set-up, run while alice swapped Backup with a link, changed what it leads to:"$'\n'"$(roots_state)"

# ---- The leaver's running session ----------------------------------------------------------

# Bob's session that is still running: it holds the group, his client open and its working
# folder in Backup/. Told to (go.named), after a leave step that did not see it, it tries to
# read, write, rename and remove by name in the shared folder and in the program's folder, and
# says what it could and that it tried; told to again (go.all), after the leave step that saw
# it, it tries that and what it holds as well.
cat >"$work/session.sh" <<'SESSION'
folder=$1 bin=$2 go=$3 group=$4
[[ " $(id -Gn) " == *" $group "* ]] || exit 1
exec 3<>"$folder/PAY.P21"
cd "$folder/Backup"
head -c1 <&3 >/dev/null && cat PAY.P21 >/dev/null && echo ready
named=("cat '$folder/PAY.P21'" "cat '$folder/Backup/PAY.P21'" "echo x >>'$folder/Backup/PAY.P21'"
  "echo x >'$folder/Backup/new'" "cat '$folder/ACME.P21'" "echo x >>'$folder/ACME.P21'"
  "mv '$folder/ACME.P21' '$folder/moved'" "rm -f '$folder/PAY.C21'" "echo x >>'$bin/QUILLEX.ST'"
  "echo x >'$bin/QUILLEX.new'" "mv '$bin/QUILLEX.ST' '$bin/moved'")
held=("head -c1 <&3" "echo x >&3" "cat PAY.P21" "echo x >>PAY.P21" "mv PAY.C21 moved" "rm -f PAY.P21" "echo x >new")
for round in named all; do
  until [[ -e $go.$round ]]; do sleep 0.1; done
  tries=("${named[@]}")
  [[ $round == all ]] && tries+=("${held[@]}")
  for try in "${tries[@]}"; do
    if eval "$try" >/dev/null 2>&1; then echo "could: $try"; fi
  done
  echo "tried $round"
done
SESSION
as "$bob" "exec bash '$work/session.sh' '$folder' '$bin' '$work/go' '$group'" >"$work/session.log" 2>&1 &
session=$!
started+=("$session")
# Waits until bob's session has said the text, or has ended.
session_says() {
  for ((i = 0; i < 300; ++i)); do
    grep -qx "$1" "$work/session.log" && return 0
    kill -0 "$session" 2>/dev/null || break
    sleep 0.1
  done
  grep -qx "$1" "$work/session.log"
}
session_says ready || fail "bob's session could not start its work in the office: $(cat "$work/session.log")"
session_could() {
  local could
  could=$(grep '^could: ' "$work/session.log" || true)
  [[ -z $could ]] || fail "bob's session that was running when he left still could, $1:"$'\n'"$could"
}

# A program bob copies into his home and makes his group's (set-group-ID), which reads an export
# alice keeps for the group outside the two folders.
echo export >"$work/export.txt"
chown "$alice:$group" "$work/export.txt"
chmod 640 "$work/export.txt"
as "$bob" "cp /bin/cat reader && chgrp '$group' reader && chmod 2755 reader && ./reader '$work/export.txt'" \
  >/dev/null || fail "bob cannot make a program of his group's"
# Alice's folder with a file at each name in Backup/ (where bob keeps twenty files more), which
# she swaps Backup with, again and again, while the leave step, which names bob, runs. The step
# meets the link in place of Backup/ at random, so it runs so ten times, bob's twenty files
# given back to him before each run after the first, and then once more after she stops, for
# what it passed over.
as "$bob" "for n in \$(seq 20); do echo copy >'$folder/Backup/copy'\$n; done"
as "$alice" "mkdir decoy && for name in \$(ls '$folder/Backup'); do echo mine >\"decoy/\$name\"; done"
decoy_before=$(others_files "$alice_home/decoy")
# The leave step runs first where it sees none of bob's processes (in a process namespace of
# its own, with its own /proc), so that his session outlives it: it then reaches nothing by
# name, the access-list entry and the group taken from him alone keeping it out. (The step
# leaves the disk mounted below as it was, and says so.)
# The step walks the disks it is given for the leaver's programs, else every local disk: the
# machine's disks are the run's own folders here, which his programs lie in.
leave=$(ours "${blocks[4]}")
[[ $leave == *"/qxoffice leave "* && $leave != *$'\n'* ]] ||
  fail "the README's block for a clerk who leaves is no one leave step"
leave+=" '$bob_home' '$work'"
accounts unshare --pid --fork --mount-proc bash -c "$leave" >"$work/leave.log" 2>&1 || true
[[ " $(id -Gn "$bob") " != *" $group "* ]] || fail "the leave step left bob in the group: $(cat "$work/leave.log")"
for office_folder in "$folder" "$bin"; do
  getfacl -cp "$office_folder" | grep -qx "user:$bob:---" ||
    fail "the leave step gave bob no access-list entry on $office_folder: $(cat "$work/leave.log")"
done
touch "$work/go.named"
session_says "tried named" ||
  fail "bob's session did not try the office after the leave step: $(cat "$work/session.log")"
session_could "after a leave step that did not end it"
# Then it runs again, seeing his processes, under alice's swaps: what it did before, done
# again, changes nothing.
for ((run = 0; run < 10; ++run)); do
  ((run == 0)) || chown -h "$bob" "$folder/Backup"/copy*
  swap_with_link_to Backup "$alice_home/decoy"
  accounts bash -c "$leave" >>"$work/leave.log" 2>&1 || true
  stop_swapping
done
accounts bash -c "$leave" >>"$work/leave.log" 2>&1 || true
touch "$work/go.all"
for ((i = 0; i < 300; ++i)); do
  kill -0 "$session" 2>/dev/null || break
  sleep 0.1
done
session_could "after the leave step"
! kill -0 "$session" 2>/dev/null || fail "bob's session still runs after he left"

# ---- After the clerk left ------------------------------------------------------------------

# Nothing of alice's or root's, in the office or out of it, changed owner or mode; what bob
# made is root's, his links themselves included.
changed=$(comm -23 <(printf '%s\n' "$others_before") <(others_files "$alice_home" "$folder" "$bin"))
[[ -z $changed ]] || fail "root's blocks changed what was not bob's:"$'\n'"$changed"
left=$(find "$folder" "$bin" -xdev -user "$bob" ! -path "${stick:-/}")
[[ -z $left ]] || fail "bob still owns after he left:"$'\n'"$left"
setuid=$(find "$folder" "$bin" -xdev -type f -user root -perm /6000)
[[ -z $setuid ]] || fail "programs bob left run as root's after he left:"$'\n'"$setuid"
[[ -z $stick || $(stat -c %U "$stick/PAY.P21") == "$bob" ]] || fail "the leave step changed a file on a disk mounted below"
[[ -z $stick || $(stat -c %U "$stick") == "$bob" ]] || fail "the leave step changed the top of a disk mounted below"
changed=$(comm -23 <(printf '%s\n' "$decoy_before") <(others_files "$alice_home/decoy"))
[[ -z $changed ]] || fail "the leave step, while alice swapped Backup with a link, changed what it leads to:"$'\n'"$changed"
for made in "$folder/Backup/ACME.P21" "$folder/PAY.P21" "$bin/QUILLEX.ST" "${links[@]}"; do
  [[ $(stat -c %U "$made") == root ]] || fail "$made, bob's, is $(stat -c %U "$made")'s after he left"
done
# What he laid beside her private clients is none of the program's to take, whoever may read
# it: her next open of each puts nothing back, File > Restore from his folder writes nothing,
# and his help page is not the program's own.
for office_client in "${private_clients[@]}"; do
  clerk_runs "$alice" OpensRestoresAndAsksForHelpOnAPrivateClient
done
[[ $(private_state) == "$private_before" ]] ||
  fail "alice's private clients hold other bytes after bob, who laid his beside them, left"
# Alice writes on, and puts a new copy in place of bob's as the program does (by renaming);
# she posts bob's client, closes its quarter, backs it up, restores it and prints its W-2s.
as "$alice" "echo changed >>'$folder/ACME.P21'; echo copy >'$folder/Backup/new' && mv -f '$folder/Backup/new' '$folder/Backup/ACME.P21'" ||
  fail "alice cannot work on in the folders after bob left"
clerk_runs "$alice" PostsClosesTheQuarterBacksUpRestoresAndPrintsW2s
# Root's set-up, run again, does not put him back in the group.
accounts bash -c "$setup" >/dev/null 2>&1 || true
[[ " $(id -Gn "$bob") " != *" $group "* ]] || fail "root's set-up, run again, put bob, who left, back in the group"
for what in "cat '$folder/ACME.P21'" "ls '$folder'" "cat '$folder/Backup/ACME.P21'" "echo x >>'$bin/QUILLEX.ST'"; do
  if as "$bob" "$what" >/dev/null 2>&1; then fail "bob, who left, may run: $what"; fi
done
if as "$bob" "./reader '$work/export.txt'" >/dev/null 2>&1; then
  fail "a program bob made his group's reads the office's export after he left"
fi
echo "The README's office section works as written."
