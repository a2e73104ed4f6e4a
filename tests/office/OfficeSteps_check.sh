#!/usr/bin/env bash
# One of root's office steps (qxoffice) run 200 times while a clerk, a real other user of the
# office, exchanges each name the step works on (renameat2 RENAME_EXCHANGE, again and again)
# with a link of hers to a folder of root's, with one to a file of root's, and, for a client's
# files, with a second name of root's tax table and with a file of her own. The office lies on
# a disk of the check's own, which also holds the program's folder and root's folder and file
# the links lead to; the office is bind-mounted below the disk's top, and a disk of the
# leaver's is mounted in the office. A listing of the disk (names, owner, group, mode, names
# of each file, access lists) after the step's first run, which made its changes, must be the
# same after the 200 runs: a run that acted on anything a link or a swapped name led to, or
# entered another mount, shows there. Each step's own checks follow its runs.
# Only root can make users and mount disks: elsewhere the check skips (exit 77).
# Usage: OfficeSteps_check.sh QXOFFICE SWAPPER STEP
# (SWAPPER: qx_swap_names; STEP: set-up, shut-out, give-to-root, leave (with add-clerk) or
# remove-second-names)
set -euo pipefail
qxoffice=$1
swapper=$2
step=$3

skip() {
  echo "skipped: $1"
  exit 77
}
fail() {
  echo "FAILED: $1" >&2
  exit 1
}
[[ $(id -u) == 0 ]] || skip "only root can make the office's users and mount its disk"
for tool in useradd userdel usermod groupadd groupdel gpasswd setpriv flock setfacl getfacl mount umount; do
  command -v "$tool" >/dev/null || skip "$tool is missing"
done

# ---- Users, disk and office ------------------------------------------------------------------

# The users' names carry the mark of the suite's run and this check's process, as the README
# office check's do, so that what a killed run left is removed (tests/fixtures/
# RemoveTestAccounts.sh); account changes take the tests' account lock, and the check holds
# the tests' accounts (a shared lock) while it runs.
run=qx${QX_TEST_RUN:-0}-$$
group=${run}pay alice=${run}alice bob=${run}bob
mark="Quillex office check"
accounts() { flock /tmp/qx-test-accounts.lock "$@"; }
exec {users}>>/tmp/qx-test-accounts.users
flock -s "$users"

work="" mounts=() started=()
cleanup() {
  local pid user
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do umount -l "${mounts[i]}" || true; done
  getent group "$group" >/dev/null && accounts groupdel "$group" || true
  for user in "$alice" "$bob"; do
    id "$user" >/dev/null 2>&1 && { accounts userdel "$user" >/dev/null 2>&1 || true; }
  done
  [[ -z $work ]] || rm -rf "$work"
}
trap cleanup EXIT
# A check stopped by a signal cleans up as well.
trap 'exit 1' TERM INT HUP
work=$(mktemp -d /tmp/qx-office.XXXXXX)
chmod 755 "$work"
umask 022
for user in "$alice" "$bob"; do accounts useradd -M -d /nonexistent -c "$mark" -s /bin/bash "$user"; done
accounts groupadd "$group"
for user in "$alice" "$bob"; do accounts gpasswd -a "$user" "$group" >/dev/null; done

# The disk: the office, the program's folder with root's table, and root's folder (with a
# file of root's the clerks may not read, a client's names, and files of the leaver's) that
# the clerk's links lead to.
disk=$work/disk
mkdir "$disk"
mount -t tmpfs -o size=64m,mode=755 "qx-office-$run" "$disk" || skip "no disk of the check's own can be mounted"
mounts+=("$disk")
office=$disk/srv/office bin=$disk/opt/bin roots=$disk/root
mkdir -p "$bin" "$roots/inner" "$disk/other" "$disk/export/office"
echo table >"$bin/QUILLEX.FTT"
echo secret >"$roots/secret"
for name in ACME.P21 ACME.C21 Backup Quarterly_Data inner/file; do echo root >"$roots/$name"; done
chmod 600 "$roots/secret" "$roots/ACME.P21"
setfacl -m u:nobody:r "$roots/ACME.C21"
echo his >"$roots/bobs"
cp /bin/true "$roots/bobprog"
chown "$bob:$group" "$roots/bobs" "$roots/bobprog"
chmod 2755 "$roots/bobprog"

# Runs qxoffice (step_program, where set) as root (a step that changes a group under the tests'
# account lock): status 0
# (done) or 1 (something refused) is a run that worked; what it printed is kept in the log.
# Leaks are checked where the environment asks, which the loops' runs do not (the first run
# of each step checks them).
log=$work/steps.log
office_step() {
  local status=0 lock=()
  [[ $1 == add-clerk || $1 == leave ]] && lock=(flock /tmp/qx-test-accounts.lock)
  "${lock[@]}" "${step_program:-$qxoffice}" "$@" >>"$log" 2>&1 || status=$?
  ((status <= 1)) || { tail -20 "$log" >&2; fail "qxoffice $*: status $status"; }
  return "$status"
}
quiet_step() { ASAN_OPTIONS=detect_leaks=0 office_step "$@"; }

office_step set-up "$office" "$group" "$bin" || fail "the first set-up refused: $(cat "$log")"
as_alice() { setpriv --reuid="$alice" --regid="$alice" --init-groups -- bash -c "umask 007; $1"; }
as_bob() { setpriv --reuid="$bob" --regid="$bob" --init-groups -- bash -c "umask 007; $1"; }
# Alice's client and its copies, her table in the program's folder, and a second name of
# root's table (which set-up let the group write) in the office.
as_alice "cd '$office' && for e in P21 C21 Dep Pos; do echo client >ACME.\$e; done
  echo copy >Backup/ACME.P21 && echo copy >Quarterly_Data/ACME_1Q.P21 && echo hers >'$bin/QUILLEX.ST'
  ln '$bin/QUILLEX.FTT' tablelink" || fail "alice cannot work in the office"
# Bob's files, folder, link and program in the office, and a disk of his mounted there.
bobs=("$office/bobdir" "$office/bobdir/f" "$office/Backup/bobcopy" "$office/boblink" "$office/bobprog")
as_bob "cd '$office' && mkdir bobdir && echo his >bobdir/f && echo copy >Backup/bobcopy && ln -s '$roots/bobs' boblink &&
  cp /bin/true bobprog && chmod 6755 bobprog" || fail "bob cannot work in the office"
mkdir "$office/stick"
mount -t tmpfs -o "size=1m,mode=0770,uid=$(id -u "$bob")" "qx-office-stick-$run" "$office/stick"
mounts+=("$office/stick")
echo his >"$office/stick/f"
chown "$bob" "$office/stick/f"
mount --bind "$office" "$disk/export/office"
mounts+=("$disk/export/office")

# ---- The clerk's exchanges -------------------------------------------------------------------

# The partner alice exchanges folder/name with: a link to root's folder (folder), to root's
# file (file), a second name of root's table (table) or a file of her own (own); a folder's
# name is exchanged with links only.
partner() {
  local at=$1/.swap-$2 kind=$3
  [[ -d $1/$2 && $kind != folder ]] && kind=file
  case $kind in
    folder) as_alice "rm -f '$at' && ln -s '$roots' '$at'" ;;
    file) as_alice "rm -f '$at' && ln -s '$roots/secret' '$at'" ;;
    table) as_alice "rm -f '$at' && ln '$bin/QUILLEX.FTT' '$at'" ;;
    own) as_alice "rm -f '$at' && echo mine >'$at' && chmod 666 '$at'" ;;
  esac
}
# Alice exchanges each folder/name given with its partner, again and again, from swap until
# stop_swapping; pause_swapping puts each name back until resume_swapping, which returns once
# she has made an exchange.
swap() {
  local pairs=()
  while (($#)); do
    pairs+=("$1/$2" "$1/.swap-$2")
    shift 2
  done
  rm -f "$work/stop"
  coproc swapping {
    exec setpriv --reuid="$alice" --regid="$alice" --init-groups -- "$swapper" "${pairs[0]}" "${pairs[1]}" \
      "$work/stop" "${pairs[@]:2}" 2>&1
  }
  swapper_pid=$swapping_PID
  started+=("$swapper_pid")
  swapper_says swapping
  pause_swapping
}
swapper_says() {
  local line
  read -r line <&"${swapping[0]}" && [[ $line == $1 ]] || fail "alice's exchanges failed: $line"
}
resume_swapping() {
  echo go >&"${swapping[1]}"
  swapper_says swapping
}
pause_swapping() {
  echo pause >&"${swapping[1]}"
  swapper_says paused
}
stop_swapping() {
  : >"$work/stop"
  echo go >&"${swapping[1]}"
  swapper_says "* exchanges"
  wait "$swapper_pid" || fail "alice's exchanges failed"
}

# A listing of the disk but the partners: every entry with its type, owner, group, mode,
# names and inode, then every access list that has more than the bits.
snapshot() {
  (
    cd "$disk"
    find . -xdev ! -name '.swap-*' -printf '%p %y %u:%g %m %n %i\n' | LC_ALL=C sort
    find . -xdev ! -type l ! -name '.swap-*' -print0 | LC_ALL=C sort -z | xargs -0 getfacl -P --skip-base 2>/dev/null
  )
}
same_as_before() {
  local now
  now=$(snapshot)
  [[ $now == "$1" ]] ||
    fail "$step, run while alice exchanged names, changed:"$'\n'"$(diff <(printf '%s\n' "$1") <(printf '%s\n' "$now"))"
}

# Runs the step's command 200 times, the kinds of partners given taking turns in equal
# shares, alice exchanging the names given (folder name ...) meanwhile; before each run,
# prepare (a function, where given) puts back what the step changes.
race() {
  local prepare=$1 kinds=$2 pairs=$3 command=$4 kind i folder name
  read -r -a kinds <<<"$kinds"
  read -r -a pairs <<<"$pairs"
  for kind in "${kinds[@]}"; do
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do partner "${pairs[i]}" "${pairs[i + 1]}" "$kind"; done
    swap "${pairs[@]}"
    for ((i = 0; i < 200 / ${#kinds[@]}; ++i)); do
      [[ -z $prepare ]] || "$prepare"
      resume_swapping
      eval "quiet_step $command" || true
      pause_swapping
    done
    stop_swapping
  done
}

# ---- The steps -------------------------------------------------------------------------------

bob_owns() { find "$office" "$bin" -xdev -user "$bob" ! -path "$office/stick"; }
give_back_to_bob() { chown -h "$bob" "${bobs[@]}"; }

case $step in
  set-up)
    # The table alice's first open made, the group's to read and write, is no table set-up
    # refuses.
    : >"$log"
    office_step set-up "$office" "$group" "$bin" || true
    ! grep -q "QUILLEX.ST" "$log" || fail "set-up, run again, refused the table a clerk made: $(cat "$log")"
    before=$(snapshot)
    race "" "folder file" "$office Backup $office Quarterly_Data $bin QUILLEX.ST" \
      'set-up "$office" "$group" "$bin"'
    same_as_before "$before"
    # Backup swapped for a link of alice's: set-up says so and gives the way on, which moves
    # exactly that link aside, so that set-up makes a new folder.
    as_alice "mv '$office/Backup' '$office/Backup.hers' && ln -s '$roots' '$office/Backup'"
    : >"$log"
    ! office_step set-up "$office" "$group" "$bin" || fail "set-up took a link of alice's for Backup"
    refusal="left as it was: $office/Backup, a link of $alice's, not a folder; move it aside"
    way=$(sed -n "s|^$refusal (\(.*\)) and run set-up again.*|\1|p" "$log")
    [[ -n $way ]] || fail "set-up gave no way on for a link at Backup: $(cat "$log")"
    eval "$way" >>"$log" || fail "the way on set-up gave failed: $(cat "$log")"
    office_step set-up "$office" "$group" "$bin" || true
    [[ $(stat -c %U:%G:%a "$office/Backup") == "root:$group:2770" && -L $(ls -d "$office"/Backup.moved.*) ]] ||
      fail "set-up made no new Backup after the link was moved aside: $(cat "$log")"
    [[ $(stat -c %U:%G:%a "$roots") == root:root:755 ]] || fail "root's folder became $(stat -c %U:%G:%a "$roots")"
    ;;
  shut-out)
    office_step shut-out "$bob" "$office" ACME || fail "the first shut-out refused: $(cat "$log")"
    for file in "$office"/ACME.{P21,C21,Dep,Pos} "$office/Backup/ACME.P21" "$office/Quarterly_Data/ACME_1Q.P21"; do
      getfacl -P -p "$file" 2>/dev/null | grep -qx "user:$bob:---" || fail "shut-out gave $file no entry for bob"
    done
    before=$(snapshot)
    race "" "folder file table own" "$office ACME.P21 $office Backup $office/Quarterly_Data ACME_1Q.P21" \
      'shut-out "$bob" "$office" ACME'
    same_as_before "$before"
    ;;
  give-to-root)
    # Bob's files in Backup/ beside his copy the group may read: one for himself alone, and a
    # second name of a file of his outside the office.
    as_bob "umask 077; echo mine >'$office/Backup/bobprivate' && ln '$roots/bobs' '$office/Backup/bobsecond'" ||
      fail "bob cannot work in Backup"
    # The step takes only a copies' folder of an office: neither the office itself, nor a Backup
    # of a folder that is none, nor a folder of his bind-mounted at Quarterly_Data.
    mkdir -p "$disk/other/plain/Backup" "$disk/other/bound"
    chown "$bob" "$disk/other/plain/Backup" "$disk/other/bound"
    mount --bind "$disk/other/bound" "$office/Quarterly_Data"
    mounts+=("$office/Quarterly_Data")
    for folder in "$office" "$disk/other/plain/Backup" "$office/Quarterly_Data"; do
      ! office_step give-to-root "$folder" "$bob" || fail "give-to-root took $folder for an office's copies' folder"
    done
    umount "$office/Quarterly_Data"
    unset 'mounts[-1]'
    [[ $(stat -c %U "$office/bobdir") == "$bob" && $(stat -c %U "$disk/other/plain/Backup") == "$bob" &&
      $(stat -c %U "$disk/other/bound") == "$bob" ]] || fail "give-to-root changed what lies outside a copies' folder"
    office_step give-to-root "$office/Backup" "$bob" || true
    # What the group may read is root's and the group's to write; what it may not read lies in a
    # folder of root's alone; the file with another name is passed over, and so is what lies
    # beside Backup/.
    [[ $(stat -c %U:%G:%a "$office/Backup/bobcopy") == "root:$group:660" ]] ||
      fail "bob's copy in Backup/ is $(stat -c %U:%G:%a "$office/Backup/bobcopy") after give-to-root"
    [[ ! -e $office/Backup/bobprivate && $(stat -c %U:%a "$office/left-by-$bob/bobprivate") == root:600 &&
      $(stat -c %U:%a "$office/left-by-$bob") == root:2700 ]] ||
      fail "bob's private copy was not moved into a folder of root's alone: $(cat "$log")"
    [[ $(stat -c %U "$roots/bobs") == "$bob" && $(stat -c %U "$office/bobdir") == "$bob" ]] ||
      fail "give-to-root gave root a file of bob's outside the office, or beside Backup/"
    before=$(snapshot)
    # Alice exchanges a name in Backup/, and then Backup itself (the swaps cannot nest).
    give_back_copy() { chown -h "$bob" "$office/Backup/bobcopy"; }
    for pairs in "$office/Backup bobcopy" "$office Backup"; do
      race give_back_copy "folder file" "$pairs" 'give-to-root "$office/Backup" "$bob"'
    done
    quiet_step give-to-root "$office/Backup" "$bob" || true
    same_as_before "$before"
    ;;
  leave)
    # Bob comes back before each run, with his files and a process of his, and before every
    # twentieth in the group too (add-clerk: a change of the group takes a while); the leave
    # step takes him out, ends the process and gives his files to root.
    sessions=() comebacks=0
    come_back() {
      give_back_to_bob
      if ((comebacks++ % 20 == 0)); then
        quiet_step add-clerk "$group" "$bob" || fail "add-clerk refused: $(cat "$log")"
        id -Gn "$bob" | grep -qw "$group" || fail "add-clerk did not put bob in $group"
      fi
      setpriv --reuid="$bob" --regid="$bob" --init-groups -- tail -f /dev/null &
      sessions+=("$!")
      started+=("$!")
      disown
    }
    office_step add-clerk "$group" "$bob" || fail "add-clerk refused a clerk already in the group: $(cat "$log")"
    # Beside alice's private client, bob's marker and copies for himself alone, one of his own
    # group's, and one the group may read; in the program's folder, a help page.
    as_alice "umask 077; echo private >'$office/PRIV.P21'" || fail "alice cannot make her private client"
    as_bob "umask 077; echo forged >'$office/PRIV.P21.qxrestore' && echo copy >'$office/Backup/PRIV.P21'
      umask 022; echo copy >'$office/Backup/PRIV.C21' && echo copy >'$office/PRIV.C21.qxsaved'
      chgrp '$bob' '$office/PRIV.C21.qxsaved' && mkdir '$bin/Help' && echo page >'$bin/Help/1.html'" ||
      fail "bob cannot lay his files"
    come_back
    # Bob's disk mounted in the office is named as left as it was: the step says so (status 1).
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || true
    [[ -z $(bob_owns) && $(stat -c %U "$office/stick") == "$bob" && $(stat -c %U "$roots/bobs") == "$bob" ]] ||
      fail "leave left bob $(bob_owns), or gave root another disk or what a link of his leads to"
    [[ $(stat -c %a "$roots/bobprog") == 755 && $(stat -c %a "$office/bobprog") == 775 ]] ||
      fail "a program of bob's keeps the group's or his rights after he left"
    # Nothing bob made is root's alone to change where the program looks: the group may write
    # what it may read, and the rest lies in a folder of root's alone.
    aside=$office/left-by-$bob
    trusted=$(find "$office" "$bin" -xdev -user root ! -perm -g+w ! -path "$aside" ! -path "$aside/*")
    [[ -z $trusted ]] || fail "after bob left, root owns what only root may change:"$'\n'"$trusted"
    [[ $(stat -c %U:%a "$aside") == root:2700 ]] || fail "$aside is $(stat -c %U:%a "$aside")"
    for name in PRIV.P21.qxrestore PRIV.C21.qxsaved Backup/PRIV.P21; do
      [[ ! -e $office/$name && $(stat -c %U "$aside/${name#Backup/}") == root ]] ||
        fail "bob's $name, which the group may not read, was not moved into $aside"
    done
    for made in "$office/Backup/PRIV.C21" "$bin/Help/1.html"; do
      [[ $(stat -c %U:%G "$made") == "root:$group" ]] || fail "$made is $(stat -c %U:%G "$made") after bob left"
    done
    ! id -Gn "$bob" | grep -qw "$group" || fail "bob is still in $group after he left"
    for folder in "$office" "$bin"; do
      getfacl -P -p "$folder" | grep -qx "user:$bob:---" || fail "leave gave $folder no entry for bob"
    done
    before=$(snapshot)
    race come_back "folder file" "$office bobdir $office/Backup bobcopy $office boblink" \
      'leave "$group" "$bob" "$office" "$bin" "$disk"'
    give_back_to_bob
    quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || true
    same_as_before "$before"
    for session in "${sessions[@]}"; do
      [[ ! -e /proc/$session || $(cut -d' ' -f3 "/proc/$session/stat" 2>/dev/null) == Z ]] ||
        fail "a process of bob's was not ended by the leave step"
    done
    # A leaver whose own group, which the account gives, is the office's is refused so.
    accounts usermod -g "$group" "$bob"
    : >"$log"
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || true
    accounts usermod -g "$bob" "$bob"
    grep -q "^left as it was: $bob, $group is their own group" "$log" || fail "leave did not say bob keeps $group"
    # Set-up, run again, adds no clerk who left.
    office_step set-up "$office" "$group" "$bin" || true
    ! id -Gn "$bob" | grep -qw "$group" || fail "set-up put bob, who left, back in $group"
    # add-clerk, run from the program's folder as the README runs it, puts him back only once
    # the leave step's entries are taken away, and says so.
    cp "$qxoffice" "$bin/qxoffice"
    : >"$log"
    ! step_program=$bin/qxoffice office_step add-clerk "$group" "$bob" ||
      fail "add-clerk put back bob, whom the leave step's entries shut out"
    grep -q "^left as it was: $bob, .*setfacl -x u:$bob" "$log" || fail "add-clerk did not say what shuts bob out: $(cat "$log")"
    ! id -Gn "$bob" | grep -qw "$group" || fail "add-clerk put bob back in $group while the entries shut him out"
    setfacl -x "u:$bob" "$bin" "$office"
    step_program=$bin/qxoffice office_step add-clerk "$group" "$bob" || fail "add-clerk refused bob once the entries were gone: $(cat "$log")"
    id -Gn "$bob" | grep -qw "$group" || fail "add-clerk did not put bob back in $group"
    rm "$bin/qxoffice"
    ;;
  remove-second-names)
    client=$(stat -c %i "$office/ACME.P21")
    table_names=$(stat -c %h "$bin/QUILLEX.FTT")
    # Root's table keeps every name: its own, alice's second name of it, and her partner
    # where it is a second name of it.
    table_keeps_its_names() {
      local partner names=$table_names
      partner=$office/.swap-ACME.P21
      [[ -f $partner && ! -L $partner ]] && names=$((names + 1))
      [[ $(stat -c %h "$bin/QUILLEX.FTT") == "$names" ]] || fail "root's table lost a name"
    }
    # Alice lays a second name of root's table at the client's name: the step, given the
    # client as its refusal saw it, removes nothing.
    as_alice "cd '$office' && mv ACME.P21 ACME.kept && ln '$bin/QUILLEX.FTT' ACME.P21"
    ! office_step remove-second-names "$office/ACME.P21" "$client" ||
      fail "remove-second-names took a second name of root's table for the client"
    [[ $(stat -c %h "$bin/QUILLEX.FTT") == $((table_names + 1)) ]] || fail "root's table lost a name"
    as_alice "cd '$office' && mv ACME.kept ACME.P21"
    second_names() {
      ln "$office/ACME.P21" "$disk/other/ACME.second"
      ln "$office/ACME.P21" "$office/Backup/ACME.second"
    }
    second_names
    office_step remove-second-names "$office/ACME.P21" "$client" || fail "remove-second-names refused: $(cat "$log")"
    [[ $(stat -c %h "$office/ACME.P21") == 1 ]] || fail "the client kept $(stat -c %h "$office/ACME.P21") names"
    before=$(snapshot)
    # Given the client by its path through the bind mount, the step stays in that mount.
    second_names
    ! office_step remove-second-names "$disk/export/office/ACME.P21" "$client" ||
      fail "remove-second-names, given the client in the bind mount, went out of it"
    [[ -e $disk/other/ACME.second && ! -e $office/Backup/ACME.second ]] ||
      fail "remove-second-names, given the client in the bind mount, removed the wrong names"
    rm "$disk/other/ACME.second"
    # Each run removes the names made before it; alice's exchanges (of the client's name and
    # the folder that holds a second name: a second name itself, exchanged, would be the one
    # removed) never cost the client its name nor root's table one of its names.
    each_run() {
      [[ ! -e $office/Backup/ACME.second ]] || rm "$office/Backup/ACME.second"
      [[ ! -e $disk/other/ACME.second ]] || rm "$disk/other/ACME.second"
      [[ $(stat -c %i "$office/ACME.P21") == "$client" ]] || fail "the client lost its name"
      table_keeps_its_names
      second_names
    }
    race each_run "table folder file" "$office ACME.P21 $office Backup" \
      'remove-second-names "$office/ACME.P21" "$client"'
    each_run
    quiet_step remove-second-names "$office/ACME.P21" "$client" || fail "remove-second-names refused: $(cat "$log")"
    same_as_before "$before"
    # A folder outside the office that alice exchanges with a link again and again while the
    # step walks the disk is passed over: it never makes the step exit 1.
    mkdir -p "$disk/other/alices/busy"
    chown -R "$alice" "$disk/other/alices"
    partner "$disk/other/alices" busy folder
    swap "$disk/other/alices" busy
    for ((i = 0; i < 40; ++i)); do
      ln "$office/ACME.P21" "$office/Backup/ACME.second"
      : >"$log"
      resume_swapping
      quiet_step remove-second-names "$office/ACME.P21" "$client" ||
        fail "remove-second-names exited 1 while a folder outside the office changed: $(cat "$log")"
      pause_swapping
    done
    stop_swapping
    ;;
  *) fail "no step $step" ;;
esac
echo "qxoffice $step held in 200 runs under the clerk's exchanges."
