#!/usr/bin/env bash
# One of root's office steps (qxoffice) run 200 times while a clerk, a real other user of the
# office, exchanges each name the step works on (renameat2 RENAME_EXCHANGE, again and again)
# with a link of hers to a folder of root's, with one to a file of root's, and, for a client's
# files, with a second name of root's tax table and with a file of her own. The office lies on
# a disk of the check's own, which also holds the program's folder and root's folder and file
# the links lead to; the office is bind-mounted below the disk's top, and a disk of the
# leaver's is mounted in the office. A listing of the disk (names, owner, group, mode, names
# of each file, access lists, contents) after the step's first run, which made its changes,
# must be the same after the 200 runs: a run that acted on anything a link or a swapped name
# led to, or entered another mount, shows there. Each step's own checks follow its runs.
# The printed-by-STEP checks run, in each of 200 runs, the lines a step prints for root to run,
# taken from its output and run as printed under the same exchanges; what lies outside the
# office's folder, which those lines move aside or remove names in, must list the same after.
# Only root can make users and mount disks: elsewhere the check skips (exit 77).
# Usage: OfficeSteps_check.sh QXOFFICE SWAPPER STEP
# (SWAPPER: qx_swap_names; STEP: set-up, shut-out, give-to-root, leave (with add-clerk),
# remove-second-names, printed-by- one of set-up, shut-out, give-to-root and
# remove-second-names, printed-for-any-name; or leave-deep, leave-deeper or leave-mounts,
# which run the leave step a few times down a leaver's deep folders, or with disks mounted
# below)
set -euo pipefail
qxoffice=$1
swapper=$2
step=$3

# The pin of a file that a step takes (as a refusal prints it for the file it judged): the
# device of its disk and its inode.
pin() { stat -c %Hd:%Ld:%i "$1"; }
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

work="" mounts=() started=() odd=""
cleanup() {
  local pid user
  for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  for ((i = ${#mounts[@]} - 1; i >= 0; --i)); do umount -l "${mounts[i]}" || true; done
  getent group "$group" >/dev/null && accounts groupdel "$group" || true
  for user in "$alice" "$bob" ${odd:+"$odd"}; do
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
# Any user may make files in the other folder, as in /tmp.
chmod 1777 "$disk/other"
# The office program lies in the program's folder, as it is built there, whose names no step
# removes or moves.
cp "$qxoffice" "$bin/qxoffice"
qxoffice=$bin/qxoffice
echo table >"$bin/QUILLEX.FTT"
echo secret >"$roots/secret"
for name in ACME.P21 ACME.C21 Backup Quarterly_Data inner/file; do echo root >"$roots/$name"; done
chmod 600 "$roots/secret" "$roots/ACME.P21"
setfacl -m u:nobody:r "$roots/ACME.C21"
echo his >"$roots/bobs"
cp /bin/true "$roots/bobprog"
chown "$bob:$group" "$roots/bobs" "$roots/bobprog"
chmod 2755 "$roots/bobprog"

# Runs qxoffice as root (a step that changes a group under the tests' account lock): status 0
# (done) or 1 (something refused) is a run that worked; what it printed is kept in the log.
# Leaks are checked where the environment asks, which the loops' runs do not (the first run
# of each step checks them).
log=$work/steps.log
office_step() {
  local status=0 lock=()
  [[ $1 == add-clerk || $1 == leave ]] && lock=(flock /tmp/qx-test-accounts.lock)
  "${lock[@]}" "$qxoffice" "$@" >>"$log" 2>&1 || status=$?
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
# Bob's files, folder, link and program in the office's Backup, and a disk of his mounted there.
backup=$office/Backup
bobs=("$backup/bobdir" "$backup/bobdir/f" "$backup/bobcopy" "$backup/boblink" "$backup/bobprog")
as_bob "cd '$backup' && mkdir bobdir && echo his >bobdir/f && echo copy >bobcopy && ln -s '$roots/bobs' boblink &&
  cp /bin/true bobprog && chmod 6755 bobprog" || fail "bob cannot work in the office"
mkdir "$backup/stick"
mount -t tmpfs -o "size=1m,mode=0770,uid=$(id -u "$bob")" "qx-office-stick-$run" "$backup/stick"
mounts+=("$backup/stick")
echo his >"$backup/stick/f"
chown "$bob" "$backup/stick/f"
mount --bind "$office" "$disk/export/office"
mounts+=("$disk/export/office")

# ---- The clerk's exchanges -------------------------------------------------------------------

# The partner alice exchanges folder/name with: a link to root's folder (folder), to root's
# file (file), a second name of root's table (table), a file of her own (own) or one of bob's
# (his); a folder's name is exchanged with links only.
partner() {
  local at=$1/.swap-$2 kind=$3
  [[ -d $1/$2 && $kind != folder ]] && kind=file
  case $kind in
    folder) as_alice "rm -f '$at' && ln -s '$roots' '$at'" ;;
    file) as_alice "rm -f '$at' && ln -s '$roots/secret' '$at'" ;;
    table) as_alice "rm -f '$at' && ln '$bin/QUILLEX.FTT' '$at'" ;;
    own) as_alice "rm -f '$at' && echo mine >'$at' && chmod 666 '$at'" ;;
    his) as_bob "rm -f '$at' && echo his >'$at' && chmod 666 '$at'" ;;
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

# A listing of the disk but the partners, and but what lies in the folders given (paths on
# the disk): every entry with its type, owner, group, mode, names and inode, then every access
# list that has more than the bits, then the content (sha256) of every plain file.
snapshot() {
  local skip=(! -name '.swap-*') folder
  for folder in "$@"; do skip=(-path "./${folder#"$disk"/}/*" -prune -o "${skip[@]}"); done
  (
    cd "$disk"
    find . -xdev "${skip[@]}" -printf '%p %y %u:%g %m %n %i\n' | LC_ALL=C sort
    find . -xdev "${skip[@]}" ! -type l -print0 | LC_ALL=C sort -z | xargs -0 getfacl -P --skip-base 2>/dev/null
    find . -xdev "${skip[@]}" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
  )
}
# Fails where the disk's listing (snapshot, given the same folders to leave out) is no longer
# the one given.
same_as_before() {
  local now
  now=$(snapshot "${@:2}")
  [[ $now == "$1" ]] ||
    fail "$step, run while alice exchanged names, changed:"$'\n'"$(diff <(printf '%s\n' "$1") <(printf '%s\n' "$now"))"
}

# Runs, as root, each line that the output in the log from byte from on prints for one of the
# steps given (an extended pattern, as move-aside|remove-second-names), taken exactly as
# printed, each with runner (office_step or quiet_step) standing for the program it names;
# then, in turn, the lines that those print (three rounds at most). Says how many it ran.
run_printed() {
  local runner=$1 steps=$2 from=$3 ran=0 round line lines
  for ((round = 0; round < 3; ++round)); do
    lines=$(tail -c +$((from + 1)) "$log" | sed -En "s@.*\(($qxoffice ($steps) [^)]*)\).*@\1@p")
    from=$(stat -c %s "$log")
    [[ -n $lines ]] || break
    while read -r line; do
      eval "$runner ${line#"$qxoffice "}" || true
      ((++ran))
    done <<<"$lines"
  done
  echo "$ran"
}
# Runs the step's command (as race takes it) once, while alice makes no exchange, and then the
# lines it prints for the steps given, as run_printed does; says how many lines it ran.
printed_once() {
  local from
  from=$(stat -c %s "$log")
  eval "office_step $2" || true
  run_printed office_step "$1" "$from"
}
# Puts back each name of the pairs given (folder name ...) that a printed move-aside moved to
# name.moved.INODE, while alice may still be exchanging it: her exchanges then find both
# names again, and a pause puts each where it was. What was moved is what was judged (INODE),
# or the output in the log from byte from on says that it is not.
put_back_moved() {
  local from=$1 at moved
  shift
  while (($#)); do
    at=$1/$2
    shift 2
    for moved in "$at".moved.*; do
      [[ -e $moved || -L $moved ]] || continue
      [[ $(stat -c %i "$moved") == "${moved##*.moved.}" ]] || tail -c +$((from + 1)) "$log" | grep -qF "$moved, what was moved is " ||
        fail "a line moved $(ls -ld "$moved") aside for another file, and said nothing"
      [[ ! -e $at && ! -L $at ]] || fail "$at was moved aside, and something else stands at its name: $(ls -ld "$at")"
      mv -T "$moved" "$at"
    done
  done
}

# Runs the step's command 200 times, the kinds of partners given taking turns in equal
# shares, alice exchanging the names given (folder name ...) meanwhile; before each run,
# prepare (a function, where given) puts back what the step changes; after each, once the
# names are back in place, judge (a function, where given) is given the run's status and what
# it printed, and sees the partners' kind as $kind. Where steps are given (as run_printed
# takes them), each run also runs the lines the step prints for those steps, as printed, still
# under the exchanges, and then puts back what they moved aside; every kind of partner must
# see some line run.
race() {
  local prepare=$1 kinds=$2 pairs=$3 command=$4 judge=${5:-} steps=${6:-} kind i from status ran lines
  read -r -a kinds <<<"$kinds"
  read -r -a pairs <<<"$pairs"
  for kind in "${kinds[@]}"; do
    for ((i = 0; i < ${#pairs[@]}; i += 2)); do partner "${pairs[i]}" "${pairs[i + 1]}" "$kind"; done
    swap "${pairs[@]}"
    ran=0
    for ((i = 0; i < 200 / ${#kinds[@]}; ++i)); do
      [[ -z $prepare ]] || "$prepare"
      from=$(stat -c %s "$log")
      resume_swapping
      status=0
      eval "quiet_step $command" || status=$?
      if [[ -n $steps ]]; then
        lines=$(run_printed quiet_step "$steps" "$from")
        ran=$((ran + lines))
        put_back_moved "$from" "${pairs[@]}"
      fi
      pause_swapping
      [[ -z $judge ]] || "$judge" "$status" "$(tail -c +$((from + 1)) "$log")"
    done
    stop_swapping
    [[ -z $steps ]] || ((ran > 0)) || fail "$step printed no line for $steps while alice exchanged names with $kind"
  done
}

# ---- The steps -------------------------------------------------------------------------------

bob_owns() { find "$office" "$bin" -xdev -user "$bob" ! -path "$backup/stick"; }
give_back_to_bob() { chown -h "$bob" "${bobs[@]}"; }

# A way on that set-up prints to move a name aside names what set-up judged at that name (its
# pin, an inode or MAJOR:MINOR:INODE): judge of a race (given the run's output), failing where
# that is one of the office's own copies' folders, which a look after a swap found there.
folders=" $(pin "$office/Backup") $(pin "$office/Quarterly_Data") "
moves_no_folder_of_the_office() {
  local pinned
  for pinned in $(sed -En 's/.* move-aside [^ ]* [A-Za-z_]* ([0-9]+(:[0-9]+:[0-9]+)?)\).*/\1/p' <<<"$2"); do
    [[ $folders != *" $pinned "* ]] || fail "set-up printed a move-aside of the office's own folder: $2"
  done
}

case $step in
  set-up)
    # The table alice's first open made, the group's to read and write, is no table set-up
    # refuses.
    : >"$log"
    office_step set-up "$office" "$group" "$bin" || true
    ! grep -q "QUILLEX.ST" "$log" || fail "set-up, run again, refused the table a clerk made: $(cat "$log")"
    # A way on that moves a name aside is built on what set-up judged at that name: under the
    # exchanges, never on the office's own folder that a look after the swap found there.
    before=$(snapshot)
    race "" "folder file" "$office Backup $office Quarterly_Data $bin QUILLEX.ST" \
      'set-up "$office" "$group" "$bin"' moves_no_folder_of_the_office
    same_as_before "$before"
    # A folder of root's elsewhere on the disk mounted at Quarterly_Data, and a file of root's
    # mounted at a table's name (bind mounts of the same disk): set-up names each and changes
    # neither.
    echo other >"$bin/QUILLEX.ZZ"
    mount --bind "$roots/inner" "$office/Quarterly_Data"
    mounts+=("$office/Quarterly_Data")
    mount --bind "$roots/inner/file" "$bin/QUILLEX.ZZ"
    mounts+=("$bin/QUILLEX.ZZ")
    : >"$log"
    ! office_step set-up "$office" "$group" "$bin" || fail "set-up took what another mount holds"
    for at in "$office/Quarterly_Data" "$bin/QUILLEX.ZZ"; do
      grep -qx "left as it was: $at, another disk is mounted there; .*" "$log" || fail "set-up did not name $at: $(cat "$log")"
    done
    umount "$bin/QUILLEX.ZZ" "$office/Quarterly_Data"
    unset 'mounts[-1]' 'mounts[-1]'
    [[ $(stat -c %U:%G:%a "$roots/inner"):$(stat -c %U:%G:%a "$roots/inner/file") == root:root:755:root:root:644 ]] ||
      fail "set-up changed what was mounted in the office or the program's folder"
    rm "$bin/QUILLEX.ZZ"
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
    client_files=("$office"/ACME.{P21,C21,Dep,Pos} "$office/Backup/ACME.P21" "$office/Quarterly_Data/ACME_1Q.P21")
    shut_out() { getfacl -P -p "$1" 2>/dev/null | grep -qx "user:$bob:---"; }
    take_entries_off() { setfacl -n -x "u:$bob" "${client_files[@]}"; }
    # A client file whose list lets a user more than its mask does (its group's bits taken off
    # by chmod): the entry keeps the mask, so that nobody gains a right.
    setfacl -m "u:nobody:rw-,m::r--" "$office/ACME.C21"
    office_step shut-out "$bob" "$office" ACME || fail "the first shut-out refused: $(cat "$log")"
    for file in "${client_files[@]}"; do shut_out "$file" || fail "shut-out gave $file no entry for bob"; done
    getfacl -P -p "$office/ACME.C21" | grep -qx "mask::r--" || fail "shut-out widened the mask of ACME.C21"
    before=$(snapshot)
    # What stands at a client's name and is not the client owner's (a file of bob's, whom the
    # step shuts out, of root's, a second name of root's table, or a file of alice's mounted
    # there from outside the office) is named and left without the entry, and the step ends
    # with 1, printing no step that would remove a name of the table; where ACME.P21 is not the
    # client's, no file is taken for the client's.
    other=$disk/other/alices
    as_alice "echo hers >'$other'"
    take_entries_off
    for case in "ACME.Pos bob" "ACME.Pos root" "ACME.Dep table" "ACME.Dep mount" "ACME.P21 bob"; do
      read -r name whose <<<"$case"
      at=$office/$name
      case $whose in
        bob) mv "$at" "$at.real" && as_bob "echo his >'$at'" ;;
        root) mv "$at" "$at.real" && echo root >"$at" ;;
        table) mv "$at" "$at.real" && as_alice "ln '$bin/QUILLEX.FTT' '$at'" ;;
        mount) mount --bind "$other" "$at" && mounts+=("$at") ;;
      esac
      : >"$log"
      ! office_step shut-out "$bob" "$office" ACME || fail "shut-out took $whose's file at $name for the client's"
      [[ $whose == mount ]] && decoy=$other || decoy=$at
      ! shut_out "$decoy" || fail "shut-out gave $whose's file at $name the entry"
      grep -q "^left as it was: $at, " "$log" && ! grep -q remove-second-names "$log" ||
        fail "shut-out did not name $whose's file at $name, or named a step for it: $(cat "$log")"
      if [[ $name == ACME.P21 ]]; then
        grep -q "changed: " "$log" && fail "shut-out gave a file the entry while ACME.P21 was bob's: $(cat "$log")"
      fi
      if [[ $whose == mount ]]; then
        umount "$at"
        unset 'mounts[-1]'
      else
        mv -f "$at.real" "$at"
      fi
      take_entries_off
    done
    rm "$other"
    # Under alice's exchanges, a run that says it is done left every file of the client the
    # entry, and one that names a file given the entry gave it to the client's file at that
    # name; a file of her own at the client's name, which she may let anyone read, is not
    # told from the client.
    entries_as_said() {
      local file
      [[ $kind != own ]] || return 0
      if [[ $1 == 0 ]]; then
        for file in "${client_files[@]}"; do shut_out "$file" || fail "shut-out said it was done, and $file has no entry"; done
      fi
      while read -r file; do
        [[ -z $file ]] || shut_out "$file" || fail "shut-out said it gave $file the entry, and it has none: $2"
      done < <(sed -n "s/^changed: \(.*\) given the entry u:$bob:---\$/\1/p" <<<"$2")
    }
    race take_entries_off "folder file table own his" \
      "$office ACME.P21 $office Backup $office/Quarterly_Data ACME_1Q.P21" 'shut-out "$bob" "$office" ACME' entries_as_said
    quiet_step shut-out "$bob" "$office" ACME || fail "shut-out refused after the exchanges: $(cat "$log")"
    same_as_before "$before"
    ;;
  give-to-root)
    inode=$(pin "$backup")
    # Bob's files in Backup/ beside his copy the group may read: one for himself alone, and a
    # second name of a file of his outside the office.
    as_bob "umask 077; echo mine >'$backup/bobprivate' && ln '$roots/bobs' '$backup/bobsecond'" ||
      fail "bob cannot work in Backup"
    # The step acts only on the copies' folder a refusal judged (its device and inode), of a
    # folder set up as an office: given another inode or another device, a Backup outside an
    # office, a folder of his bind-mounted at Quarterly_Data, or no copies' folder, it gives bob
    # nothing of his.
    mkdir -p "$disk/other/plain/Backup" "$disk/other/bound"
    chown "$bob" "$disk/other/plain/Backup" "$disk/other/bound"
    mount --bind "$disk/other/bound" "$office/Quarterly_Data"
    mounts+=("$office/Quarterly_Data")
    : >"$log"
    IFS=: read -r major minor number <<<"$inode"
    for other in "$major:$minor:$((number + 1))" "$major:$((minor + 1)):$number"; do
      ! office_step give-to-root "$backup" "$bob" "$other" || fail "give-to-root took $other for Backup, $inode"
    done
    # An older line's inode alone names no disk: the step takes no such line.
    status=0
    "$qxoffice" give-to-root "$backup" "$bob" "$number" >>"$log" 2>&1 || status=$?
    ((status == 2)) || fail "give-to-root took the inode alone for Backup (status $status)"
    for folder in "$disk/other/plain/Backup" "$office/Quarterly_Data"; do
      ! office_step give-to-root "$folder" "$bob" "$(pin "$folder")" ||
        fail "give-to-root took $folder for an office's copies' folder"
    done
    umount "$office/Quarterly_Data"
    unset 'mounts[-1]'
    status=0
    "$qxoffice" give-to-root "$office" "$bob" "$(pin "$office")" >>"$log" 2>&1 || status=$?
    ((status == 2)) || fail "give-to-root took the office for a copies' folder (status $status)"
    for file in "${bobs[@]}" "$disk/other/plain/Backup" "$disk/other/bound"; do
      [[ $(stat -c %U "$file") == "$bob" ]] || fail "give-to-root, refused, gave $file to root: $(cat "$log")"
    done
    office_step give-to-root "$backup" "$bob" "$inode" || true
    # What the group may read is root's and the group's to write; what it may not read lies in a
    # folder of root's alone; the file with another name is passed over; another disk and what
    # a link of his leads to stay his.
    [[ $(bob_owns) == "$backup/bobsecond" && $(stat -c %U "$backup/stick") == "$bob" &&
      $(stat -c %U "$roots/bobs") == "$bob" ]] ||
      fail "give-to-root left bob $(bob_owns), or gave root another disk or what a link of his leads to"
    [[ $(stat -c %U:%G:%a "$backup/bobcopy") == "root:$group:660" ]] ||
      fail "bob's copy in Backup/ is $(stat -c %U:%G:%a "$backup/bobcopy") after give-to-root"
    [[ ! -e $backup/bobprivate && $(stat -c %U:%a "$office/left-by-$bob/bobprivate") == root:600 &&
      $(stat -c %U:%a "$office/left-by-$bob") == root:2700 ]] ||
      fail "bob's private copy was not moved into a folder of root's alone: $(cat "$log")"
    before=$(snapshot)
    race give_back_to_bob "folder file" "$office Backup $backup bobdir $backup boblink" \
      'give-to-root "$backup" "$bob" "$inode"'
    quiet_step give-to-root "$backup" "$bob" "$inode" || true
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
        # The leave's entries, which shut him out, are taken away first, as add-clerk asks.
        setfacl -x "u:$bob" "$bin" "$office" 2>/dev/null || true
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
    [[ -z $(bob_owns) && $(stat -c %U "$backup/stick") == "$bob" && $(stat -c %U "$roots/bobs") == "$bob" ]] ||
      fail "leave left bob $(bob_owns), or gave root another disk or what a link of his leads to"
    [[ $(stat -c %a "$roots/bobprog") == 755 && $(stat -c %a "$backup/bobprog") == 775 ]] ||
      fail "a program of bob's keeps the group's or his rights after he left"
    # Nothing bob made is root's alone to change where the program looks: the group may write
    # what it may read, and the rest lies in a folder of root's alone (the office program is
    # root's own).
    aside=$office/left-by-$bob
    trusted=$(find "$office" "$bin" -xdev -user root ! -perm -g+w ! -path "$aside" ! -path "$aside/*" \
      ! -path "$bin/qxoffice")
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
    race come_back "folder file" "$backup bobdir $backup bobcopy $backup boblink" \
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
    # the leave step's entries are taken away, and says so: the line it prints, run as printed
    # and then with the shared folder, takes them away. (Its path is the program's folder, as
    # root built it, which no clerk can rename.)
    : >"$log"
    ! office_step add-clerk "$group" "$bob" ||
      fail "add-clerk put back bob, whom the leave step's entries shut out"
    way=$(sed -n "s|^left as it was: $bob, .*(\(setfacl -x 'u:$bob' '$bin'\); the same with the shared folder) .*|\1|p" "$log")
    [[ -n $way ]] || fail "add-clerk did not say what shuts bob out: $(cat "$log")"
    ! id -Gn "$bob" | grep -qw "$group" || fail "add-clerk put bob back in $group while the entries shut him out"
    eval "$way" && eval "${way% *} \"\$office\"" || fail "the line add-clerk printed failed: $way"
    office_step add-clerk "$group" "$bob" || fail "add-clerk refused bob once the entries were gone: $(cat "$log")"
    id -Gn "$bob" | grep -qw "$group" || fail "add-clerk did not put bob back in $group"
    ;;
  remove-second-names)
    client=$(pin "$office/ACME.P21")
    table_names=$(stat -c %h "$bin/QUILLEX.FTT")
    # Root's table keeps every name: its own, alice's second name of it, and her partner
    # where it is a second name of it.
    table_keeps_its_names() {
      local partner names=$table_names
      partner=$office/.swap-ACME.P21
      [[ -f $partner && ! -L $partner ]] && names=$((names + 1))
      [[ $(stat -c %h "$bin/QUILLEX.FTT") == "$names" ]] || fail "root's table lost a name"
    }
    # Alice lays a second name of root's table at the client's name, or at its copy's: the
    # step, given the client as its refusal saw it, removes nothing; given the table's inode,
    # which a refusal that opens the name then prints, it removes nothing either, says the file
    # is root's and prints the step that moves that name aside, which, run as printed, moves
    # alice's name alone.
    table=$(pin "$bin/QUILLEX.FTT")
    for at in "$office/ACME.P21" "$office/Backup/ACME.P21"; do
      as_alice "mv '$at' '$at.kept' && ln '$bin/QUILLEX.FTT' '$at'"
      ! office_step remove-second-names "$at" "$client" ||
        fail "remove-second-names took a second name of root's table for the client"
      : >"$log"
      ! office_step remove-second-names "$at" "$table" || fail "remove-second-names removed the names of root's table"
      [[ $(stat -c %h "$bin/QUILLEX.FTT") == $((table_names + 1)) ]] || fail "root's table lost a name: $(cat "$log")"
      way=$(sed -n "s|^left as it was: $at, a file of root's, not a client's: nothing was removed; move this name aside (\(.*\))\$|\1|p" "$log")
      [[ -n $way ]] || fail "remove-second-names gave no way on for root's table at $at: $(cat "$log")"
      eval "$way" >>"$log" || fail "the way on remove-second-names gave failed: $(cat "$log")"
      [[ ! -e $at && $(pin "$at.moved.${table##*:}") == "$table" && -e $bin/QUILLEX.FTT ]] ||
        fail "the way on remove-second-names gave moved another name than alice's at $at: $(cat "$log")"
      rm "$at.moved.${table##*:}"
      as_alice "mv '$at.kept' '$at'"
    done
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
      [[ $(pin "$office/ACME.P21") == "$client" ]] || fail "the client lost its name"
      table_keeps_its_names
      second_names
    }
    race each_run "table folder file" "$office ACME.P21 $office Backup" \
      'remove-second-names "$office/ACME.P21" "$client"'
    each_run
    quiet_step remove-second-names "$office/ACME.P21" "$client" || fail "remove-second-names refused: $(cat "$log")"
    same_as_before "$before"
    # Names the step never removes: one alice gives the client in the program's folder, and
    # one root gives it in a folder of root's that no clerk may write. Each is named, and is
    # no name the step did not find.
    as_alice "ln '$office/ACME.P21' '$bin/ACME.hers'"
    ln "$office/ACME.P21" "$roots/inner/ACME.roots"
    : >"$log"
    ! office_step remove-second-names "$office/ACME.P21" "$client" || fail "remove-second-names removed root's names"
    [[ -e $bin/ACME.hers && -e $roots/inner/ACME.roots ]] || fail "remove-second-names removed a name it keeps"
    grep -qx "left as it was: $bin/ACME.hers, a name in the program's folder, which the step never removes; .*" "$log" &&
      grep -qx "left as it was: $roots/inner/ACME.roots, a name in a folder that no user but root may write, .*" "$log" &&
      ! grep -q "did not find" "$log" || fail "remove-second-names did not name the names it keeps: $(cat "$log")"
    rm "$bin/ACME.hers" "$roots/inner/ACME.roots"
    # Alice gives root's table a second name in the program's folder, which sorts before the
    # table's own: the lines set-up prints for either name, run as printed, remove her name in
    # the office and keep every name in the program's folder.
    as_alice "ln '$bin/QUILLEX.FTT' '$bin/QUILLEX.BAK' && ln -f '$bin/QUILLEX.FTT' '$office/tablelink'"
    : >"$log"
    office_step set-up "$office" "$group" "$bin" || true
    ways=$(sed -n "s|^left as it was: $bin/QUILLEX\.[A-Z]*, a table with another name; remove the other names (\(.*\))\$|\1|p" "$log")
    [[ $(wc -l <<<"$ways") == 2 ]] || fail "set-up named no table with another name: $(cat "$log")"
    while read -r way; do eval "$way" >>"$log" || true; done <<<"$ways"
    [[ $(pin "$bin/QUILLEX.FTT") == "$table" && -e $bin/QUILLEX.BAK && ! -e $office/tablelink ]] ||
      fail "the lines set-up printed for root's table removed a name in the program's folder: $(cat "$log")"
    rm "$bin/QUILLEX.BAK"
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
    # The line shut-out prints for the client's second name pins the file it judged: alice then
    # puts a file of her own, which has a second name, at the client's name, and root runs the
    # line as printed. It removes no name of her file, and says that the file is another.
    ln "$office/ACME.P21" "$disk/other/ACME.second"
    : >"$log"
    office_step shut-out "$bob" "$office" ACME || true
    way=$(sed -En "s@.*remove its other names \(($qxoffice remove-second-names $office/ACME.P21 [^)]*)\).*@\1@p" "$log")
    [[ -n $way ]] || fail "shut-out printed no removal of the client's other names: $(cat "$log")"
    rm "$disk/other/ACME.second"
    as_alice "mv '$office/ACME.P21' '$office/ACME.P21.kept' && echo mine >'$disk/other/hers' &&
      ln '$disk/other/hers' '$office/ACME.P21'" || fail "alice cannot put her file at the client's name"
    : >"$log"
    ! eval "office_step ${way#"$qxoffice "}" && [[ $(stat -c %h "$disk/other/hers") == 2 ]] &&
      grep -q "^left as it was: $office/ACME.P21, it is not the file .* any more" "$log" ||
      fail "the line printed for the client removed a name of alice's file at its name, or said nothing: $(cat "$log")"
    as_alice "rm '$office/ACME.P21' '$disk/other/hers' && mv '$office/ACME.P21.kept' '$office/ACME.P21'"
    ;;
  printed-by-set-up)
    # Alice puts a link of hers at Quarterly_Data, and second names of root's table in the
    # office and in Backup/: set-up prints a move-aside of her link and the removal of the
    # table's other names, which, run as printed, move her link aside and remove her names
    # alone, and under her exchanges change nothing outside the office.
    as_alice "mv '$office/Quarterly_Data' '$office/Quarterly_Data.hers' && ln -s '$roots' '$office/Quarterly_Data'" ||
      fail "alice cannot lay her link at Quarterly_Data"
    table_names() {
      local at
      for at in "$office/tablelink" "$backup/tablelink"; do [[ -e $at ]] || as_alice "ln '$bin/QUILLEX.FTT' '$at'"; done
    }
    table_names
    hers=$(stat -c %i "$office/Quarterly_Data")
    ran=$(printed_once 'move-aside|remove-second-names' 'set-up "$office" "$group" "$bin"')
    moved=("$office"/Quarterly_Data.moved.*)
    [[ $ran == 2 && ! -L $office/Quarterly_Data && -L ${moved[0]} && $(stat -c %i "${moved[0]}") == "$hers" ]] ||
      fail "the lines set-up printed did not move alice's link at Quarterly_Data aside: $(cat "$log")"
    [[ $(stat -c %h "$bin/QUILLEX.FTT") == 1 && ! -e $office/tablelink && ! -e $backup/tablelink ]] ||
      fail "the lines set-up printed did not remove alice's names of root's table: $(cat "$log")"
    put_back_moved 0 "$office" Quarterly_Data
    table_names
    before=$(snapshot "$office" "$disk/export/office")
    race table_names "folder file" "$office Quarterly_Data $office Backup" 'set-up "$office" "$group" "$bin"' \
      moves_no_folder_of_the_office 'move-aside|remove-second-names'
    table_names
    same_as_before "$before" "$office" "$disk/export/office"
    ;;
  printed-by-shut-out)
    # Alice gives the client's ACME.Dep second names, in Backup/ and in a folder outside the
    # office: shut-out prints the removal of its other names, which, run as printed, removes
    # those names alone, and under her exchanges changes nothing else outside the office.
    dep_names() {
      local at
      for at in "$backup/Dep.second" "$disk/other/Dep.second"; do [[ -e $at ]] || as_alice "ln '$office/ACME.Dep' '$at'"; done
    }
    dep_names
    client=$(stat -c %i "$office/ACME.Dep")
    ran=$(printed_once remove-second-names 'shut-out "$bob" "$office" ACME')
    [[ $ran == 1 && $(stat -c %i:%h "$office/ACME.Dep") == "$client:1" && ! -e $backup/Dep.second &&
      ! -e $disk/other/Dep.second ]] || fail "the line shut-out printed did not remove the other names of ACME.Dep: $(cat "$log")"
    dep_names
    before=$(snapshot "$office" "$disk/export/office")
    race dep_names "folder file table own his" "$office ACME.Dep $office Backup" 'shut-out "$bob" "$office" ACME' "" \
      remove-second-names
    dep_names
    same_as_before "$before" "$office" "$disk/export/office"
    ;;
  printed-by-give-to-root)
    # Bob's files in Backup/ with another name: a second name of his file in root's folder, and
    # a file of his with a second name outside the office. give-to-root passes each over and
    # prints the removal of its other names, which, run as printed, removes the name outside
    # the office, keeps the one in root's folder, and under alice's exchanges changes nothing
    # else outside the office.
    as_bob "ln '$roots/bobs' '$backup/bobsecond' && echo twin >'$backup/bobtwin'" || fail "bob cannot work in Backup"
    bobs_again() {
      give_back_to_bob
      [[ -e $disk/other/bobtwin ]] || as_bob "ln '$backup/bobtwin' '$disk/other/bobtwin'"
    }
    bobs_again
    backup_pin=$(pin "$backup")
    ran=$(printed_once remove-second-names 'give-to-root "$backup" "$bob" "$backup_pin"')
    [[ $ran == 2 && ! -e $disk/other/bobtwin && $(stat -c %U:%h "$backup/bobtwin") == "$bob:1" &&
      $(stat -c %h "$roots/bobs") == 2 ]] ||
      fail "the lines give-to-root printed did not remove the other name outside the office alone: $(cat "$log")"
    bobs_again
    before=$(snapshot "$office" "$disk/export/office")
    race bobs_again "folder file own" "$office Backup $backup bobtwin" 'give-to-root "$backup" "$bob" "$backup_pin"' "" \
      remove-second-names
    bobs_again
    same_as_before "$before" "$office" "$disk/export/office"
    ;;
  printed-by-remove-second-names)
    # Alice lays a second name of root's table at the client's name: shut-out prints the
    # removal of the other names of the file it found there; that, run as printed, removes
    # none (the file is root's) and prints the move-aside of that name, which, run as printed,
    # moves alice's name alone, and under her exchanges nothing outside the office changes.
    as_alice "mv '$office/ACME.P21' '$office/ACME.P21.kept' && ln '$bin/QUILLEX.FTT' '$office/ACME.P21'" ||
      fail "alice cannot lay a name of root's table at the client's"
    table=$(stat -c %i:%h "$bin/QUILLEX.FTT")
    ran=$(printed_once 'remove-second-names|move-aside' 'shut-out "$bob" "$office" ACME')
    moved=("$office"/ACME.P21.moved.*)
    [[ $ran == 2 && ! -e $office/ACME.P21 && $(stat -c %i:%h "${moved[0]}") == "$table" ]] ||
      fail "the lines printed for root's table at ACME.P21 did not move alice's name aside alone: $(cat "$log")"
    put_back_moved 0 "$office" ACME.P21
    before=$(snapshot "$office" "$disk/export/office")
    race "" "folder file table own his" "$office ACME.P21" 'shut-out "$bob" "$office" ACME' "" \
      'remove-second-names|move-aside'
    same_as_before "$before" "$office" "$disk/export/office"
    ;;
  printed-for-any-name)
    # Office folders, and a group, whose names hold what a shell reads: each line set-up,
    # shut-out and add-clerk print for them, run by root as printed, gives its command exactly
    # the path or name it was given and runs nothing else (a command in the name would make a
    # file in the folder the line runs in); so does the line leave prints for a leaver whose
    # name holds such words and whose own group is the office's. chown, groupadd, usermod and
    # the office program are stand-ins there that record what they are given.
    record=$work/record shell=$work/shell
    mkdir "$record"
    for command in chown groupadd usermod qxoffice; do
      printf '#!/bin/sh\nprintf "%%s\\0" "${0##*/}" "$@" >%q\n' "$record/given" >"$record/$command"
      chmod 755 "$record/$command"
    done
    # What out prints between before and after.
    printed() {
      local line=${1#*"$2"}
      [[ $line != "$1" ]] && printf '%s' "${line%%"$3"*}"
    }
    # Runs line as printed, its program standing for the office program's; fails where the
    # command it names was not given exactly the words that follow, or where the line made a file.
    runs_as() {
      local line=$1
      shift
      [[ -n $line ]] || fail "no line was printed for $*: $(cat "$log")"
      [[ $line != "$qxoffice "* ]] || line="$record/qxoffice ${line#"$qxoffice "}"
      rm -rf "$record/given" "$shell"
      mkdir "$shell"
      (cd "$shell" && PATH=$record:$PATH && eval "$line") || fail "the line failed: $line"
      cmp -s "$record/given" <(printf '%s\0' "$@") ||
        fail "the line $line gave $(tr '\0' '|' <"$record/given" 2>&1), not $(printf '%s|' "$@")"
      [[ -z $(ls -A "$shell") ]] || fail "the line $line made $(ls -A "$shell")"
    }
    # Two names of 255 bytes, the most a name may hold: one of quotes and commands, one of
    # letters of two bytes each.
    long=$(printf "'\$(touch PWNED)%.0s" {1..17}) wide=$(printf 'é%.0s' {1..127})\'
    names=("Bob's USB" "o'x/\$(touch PWNED)'/usb" 'say "$(touch PWNED)"' '`touch PWNED`' 'back\1slash\'
      "-leading dash" " blank at both ends " $'new\nline' "$long" "$wide")
    for ((i = 0; i < ${#names[@]}; ++i)); do
      name=${names[i]} at=$disk/names/${names[i]}
      # Alice's folder, with a link of hers at Backup and a file of hers with a second name.
      mkdir -p "$at"
      echo client >"$at/ACME.P21"
      echo client >"$at/ACME.Dep"
      ln "$at/ACME.Dep" "$disk/other/Dep.$i"
      ln -s "$roots" "$at/Backup"
      chown -h "$alice" "$at" "$at/ACME.P21" "$at/ACME.Dep" "$at/Backup"
      : >"$log"
      office_step set-up "$at" "$group" "$bin" || true
      out=$(<"$log")
      runs_as "$(printed "$out" "; give it to root (" "), or name a folder of root's")" chown root "$at"
      runs_as "$(printed "$out" "; move it aside (" ") and run set-up again")" qxoffice move-aside "$at" Backup \
        "$(pin "$at/Backup")"
      : >"$log"
      office_step set-up "$at" "$name" "$bin" || true
      runs_as "$(printed "$(<"$log")"$'\n' "; make it (" $')\n')" groupadd "$name"
      : >"$log"
      office_step add-clerk "$name" "$bob" || true
      runs_as "$(printed "$(<"$log")"$'\n' "; make it (" $')\n')" groupadd "$name"
      : >"$log"
      office_step shut-out "$bob" "$at" ACME || true
      runs_as "$(printed "$(<"$log")" ": remove its other names (" ") and run the step again")" \
        qxoffice remove-second-names "$at/ACME.Dep" "$(pin "$at/ACME.Dep")"
    done
    # A user account takes a name of 32 bytes at most, which holds what a shell reads; its own
    # group, of the same name, stands for the office's.
    odd="${run}'\$(touch x)\""
    accounts useradd --badname -M -U -d /nonexistent -c "$mark" -s /bin/false "$odd" ||
      skip "no user of a name a shell reads can be made"
    : >"$log"
    office_step leave "$odd" "$odd" "$at" "$bin" "$at" || true
    accounts userdel "$odd" || fail "the user $odd cannot be removed"
    runs_as "$(printed "$(<"$log")" "; give them another (" ") and run the step again")" usermod -g OTHER_GROUP "$odd"
    echo "qxoffice's lines ran as printed for folders, groups and users of every name."
    exit 0
    ;;
  leave-deep | leave-deeper)
    # Chains of folders deeper than root's limit of open files (leave-deep: 1,100 under
    # Debian's default of 1,024) or than a stack holds a call for each level (leave-deeper:
    # 20,000 under as high a limit as root may set), each forking at its top into two, x and
    # y: bob's in a folder of his outside the office that the group may write, with a program
    # of the office group's (set-group-ID) at the bottom of each branch; and in the shared
    # folder, with a file of his the group may read and one for himself alone at each bottom
    # (the folders his at 1,100 levels, alice's at 20,000, where a line for each of his would
    # make the step's output hundreds of megabytes). The leave step, run under that limit,
    # takes the bit off each program and hands over all he has in the office, as at the top;
    # run again and again while alice exchanges the forks with a link of hers to root's folder
    # or with a folder of hers, it changes nothing a link leads to, and where it cannot go on
    # it says so, and exits with 1: it never passes over a folder of his or of the office.
    command -v prlimit >/dev/null || skip "prlimit is missing"
    command -v perl >/dev/null || skip "perl is missing"
    if [[ $step == leave-deep ]]; then
      depth=1100 limit=1024 runs=8 lays_office=as_bob
    else
      depth=20000 limit=$(ulimit -Hn) runs=2 lays_office=as_alice
      [[ $limit != unlimited ]] && ((limit <= 30000)) || limit=30000
    fi
    printf '#!/bin/sh\nexec prlimit --nofile=%s %s "$@"\n' "$limit" "$qxoffice" >"$work/limited"
    chmod 755 "$work/limited"
    qxoffice=$work/limited
    home=$disk/home/$bob keep=$disk/home/$bob/keep chain=$office/chain
    mkdir -p "$keep"
    chown "$bob" "$home"
    chown "$bob:$group" "$keep"
    chmod 2770 "$keep"
    cat >"$work/chain.pl" <<'PERL'
# perl chain.pl DEPTH COMMAND: goes down DEPTH folders from the current one, each named d in
# the one before and made where it is missing, and runs COMMAND (sh) in the deepest.
my ($depth, $command) = @ARGV;
for (1 .. $depth) { mkdir "d" unless -d "d"; chdir "d" or die "chdir: $!" }
exec "sh", "-c", $command or die "sh: $!";
PERL
    # The fork d/x and d/y in the folder given, laid by the user given (as_alice or as_bob),
    # each branch a chain with the command given run at its bottom, by that user.
    lay_fork() {
      "$1" "cd '$2' && mkdir -p d/x d/y && for b in x y; do (cd d/\$b && perl '$work/chain.pl' $depth '$3') || exit 1; done"
    }
    lay_fork as_bob "$keep" "cp /bin/true prog && chgrp $group prog && chmod 2755 prog"
    $lays_office "mkdir '$chain'"
    lay_fork "$lays_office" "$chain" true
    lay_fork as_bob "$chain" "echo copy >file && umask 077 && echo mine >private"
    refused_stick="left as it was: $backup/stick, the top of another disk mounted there, $bob's; the step passes over other disks"
    # Fails where the step, given its status and output, did not exit with 1 (it always
    # leaves bob's disk as it was), names a folder it passed over or could not open for want
    # of descriptors, or leaves anything else as it was but what changed while it went through
    # it; where it left nothing else, every program of bob's lost the bit and he owns nothing
    # in the office's chain.
    stopped_only_where_it_said() {
      local line
      (($1 == 1)) || fail "leave, down bob's chains, exited with $1"
      ! grep -q -e "Too many open files" -e "^passed over: " <<<"$2" ||
        fail "leave, down bob's chains, passed over or ran out of descriptors:"$'\n'"$(cut -c1-300 <<<"$2")"
      while read -r line; do
        [[ -z $line || $line == "$refused_stick" || $line == *", it changed while the step went through it ("*"); run the step again" ]] ||
          fail "leave, down bob's chains, left as it was: $(cut -c1-300 <<<"$line")"
      done < <(grep "^left as it was: " <<<"$2")
      grep -q ", it changed while the step went through it (" <<<"$2" && return
      [[ $(find "$keep" -name prog | wc -l) == 2 && -z $(find "$keep" -type f -perm -2000) ]] ||
        fail "a program deep in bob's folder keeps the group's bit, and leave said nothing of it"
      [[ -z $(find "$chain" -user "$bob") ]] || fail "bob owns files deep in the office after he left, and leave said nothing of them"
    }
    # Bob's own exchanges in his folder, started before he leaves: the step ends them before it
    # walks his folders.
    as_bob "mkdir '$keep/e'"
    setpriv --reuid="$bob" --regid="$bob" --init-groups -- "$swapper" "$keep/d" "$keep/e" "$work/stop-bob" \
      </dev/null >"$work/bob-swaps" 2>&1 &
    started+=("$!")
    disown
    for ((i = 0; i < 300; ++i)); do grep -q swapping "$work/bob-swaps" && break || sleep 0.1; done
    grep -q swapping "$work/bob-swaps" || fail "bob's exchanges did not start: $(cat "$work/bob-swaps")"
    : >"$log"
    status=0
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
    grep -q "^changed: 1 process of $bob ended$" "$log" || fail "leave did not end bob's exchanges"
    stopped_only_where_it_said "$status" "$(cat "$log")"
    ! grep -q ", it changed while the step went through it (" "$log" ||
      fail "leave, with nothing changing, said a folder changed: $(cut -c1-300 "$log")"
    [[ $(find "$office/left-by-$bob" -maxdepth 1 -name 'private*' -user root | wc -l) == 2 ]] ||
      fail "bob's files for himself alone deep in the office were not moved into left-by-$bob"
    [[ -z $(find "$chain" -name file ! -perm -g+w) ]] || fail "bob's files deep in the office are not the group's to write"
    # His exchanges, ended, may have left the fork at the other name.
    if [[ -d $keep/e/x ]]; then mv -T "$keep/d" "$keep/f" && mv -T "$keep/e" "$keep/d" && mv -T "$keep/f" "$keep/e"; fi
    # Each entry by its depth and name, as its path may be as long as the chain.
    keep_listing() { (cd "$keep" && find . -name '.swap-*' -prune -o -printf '%i %d %f %y %u:%g %m %n\n' | LC_ALL=C sort); }
    before=$(snapshot "$office" "$disk/export/office" "$keep")
    keep_before=$(keep_listing)
    give_back_deep() {
      find "$keep" -name prog -execdir chmod 2755 {} +
      find "$chain" -name file -execdir chown "$bob" {} +
    }
    for kind in link folder; do
      for at in "$keep" "$chain"; do
        if [[ $kind == link ]]; then partner "$at" d folder; else as_alice "rm -f '$at/.swap-d' && mkdir '$at/.swap-d'"; fi
      done
      swap "$keep" d "$chain" d
      for ((i = 0; i < runs; ++i)); do
        give_back_deep
        from=$(stat -c %s "$log")
        resume_swapping
        status=0
        quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
        pause_swapping
        stopped_only_where_it_said "$status" "$(tail -c +$((from + 1)) "$log")"
      done
      stop_swapping
    done
    rm -rf "$keep/.swap-d" "$chain/.swap-d"
    give_back_deep
    : >"$log"
    status=0
    quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
    stopped_only_where_it_said "$status" "$(cat "$log")"
    ! grep -q ", it changed while the step went through it (" "$log" ||
      fail "leave, with nothing changing, said a folder changed: $(cut -c1-300 "$log")"
    same_as_before "$before" "$office" "$disk/export/office" "$keep"
    [[ $(keep_listing) == "$keep_before" ]] || fail "leave, run while alice exchanged names, changed bob's folder:"$'\n'"$(
      diff <(printf '%s\n' "$keep_before") <(keep_listing) | cut -c1-300)"
    # Something new of his for himself alone is moved into the folder of root's alone the
    # step made before; run again, the step makes no other.
    echo mine >"$office/later"
    chown "$bob" "$office/later"
    chmod 600 "$office/later"
    quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || true
    quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || true
    [[ $(stat -c %U "$office/left-by-$bob/later") == root && $(ls -d "$office/left-by-$bob"* | wc -l) == 1 ]] ||
      fail "leave, run again, made another folder of root's alone: $(ls -d "$office/left-by-$bob"*)"
    echo "qxoffice leave held down bob's chains of $depth folders under a limit of $limit open files."
    exit 0
    ;;
  leave-planted)
    # Bob, before he leaves, moves the office's Backup aside and lays his link there to a
    # folder of his, and a file of his at Quarterly_Data: the leave step leaves both as they
    # were (the link his, leading where it led), names each with the very line set-up prints
    # for it, and exits with 1; those lines, run as printed, and set-up then make the folders
    # again, and the step, run again, is done. (His disk in Backup is taken away first, so that
    # nothing else is left as it was.)
    umount "$backup/stick"
    mounts=("$disk" "$disk/export/office")
    mkdir "$disk/other/his"
    chown "$bob" "$disk/other/his"
    as_bob "cd '$office' && mv Backup Backup.kept && ln -s '$disk/other/his' Backup &&
      mv Quarterly_Data Quarterly_Data.kept && echo his >Quarterly_Data" || fail "bob cannot lay his link at Backup"
    planted() { stat -c '%U %F %i' "$office/Backup" "$office/Quarterly_Data" && readlink "$office/Backup"; }
    was=$(planted)
    : >"$log"
    status=0
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
    left=$(<"$log")
    [[ $(planted) == "$was" ]] || fail "leave changed bob's link at Backup or his file at Quarterly_Data: $left"
    ! grep -E "^changed: $office/(Backup|Quarterly_Data) " <<<"$left" || fail "leave gave root bob's entry at a copies' folder"
    : >"$log"
    office_step set-up "$office" "$group" "$bin" || true
    set_up=$(<"$log")
    for name in Backup Quarterly_Data; do
      line=$(grep "^left as it was: $office/$name, " <<<"$left") ||
        fail "leave did not name bob's entry at $name:"$'\n'"$left"
      [[ $line == *", not a folder; move it aside ($qxoffice move-aside "*") and run set-up again, which makes a new folder" ]] ||
        fail "leave named bob's entry at $name without set-up's step: $line"
      grep -qxF "$line" <<<"$set_up" || fail "set-up named $name otherwise:"$'\n'"$set_up"$'\n'"than leave: $line"
    done
    ((status == 1)) || fail "leave, leaving bob's entries at the copies' folders as they were, exited with $status"
    printf '%s\n' "$left" >"$log"
    [[ $(run_printed office_step move-aside 0) == 2 ]] || fail "the lines leave printed did not run"
    office_step set-up "$office" "$group" "$bin" || true
    for name in Backup Quarterly_Data; do
      [[ $(stat -c %U:%G:%a:%F "$office/$name") == "root:$group:2770:directory" ]] ||
        fail "after the lines leave printed and set-up, $name is $(stat -c %U:%G:%a:%F "$office/$name")"
    done
    : >"$log"
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || fail "leave, run again, was not done: $(cat "$log")"
    echo "qxoffice leave left bob's entries at the copies' folders as they were, with set-up's way on."
    exit 0
    ;;
  leave-moved)
    # Alice moves a file x of bob's from one of her folders in the office to another and back,
    # every 2 ms, each folder holding 400 files of his, while bob leaves: every run of the
    # leave step either hands over all he has there (exits with 0, and he owns nothing in the
    # office), or exits with 1 and names what it left (x at either of its names, or either
    # folder, as x may have been moved on since, or a folder above). His disk in Backup is taken
    # away first, so that a run may be done.
    command -v perl >/dev/null || skip "perl is missing"
    umount "$backup/stick"
    mounts=("$disk" "$disk/export/office")
    as_alice "cd '$office' && mkdir one two" || fail "alice cannot make her folders"
    for folder in one two; do
      (cd "$office/$folder" && touch $(seq -f "f%g" 400))
    done
    echo his >"$office/one/x"
    give_back_moved() {
      [[ ! -e $office/two/x ]] || mv "$office/two/x" "$office/one/x"
      find "$office/one" "$office/two" -xdev ! -type d -exec chown -h "$bob:$group" {} +
    }
    # Names what bob owns in the office and the run (its output given) did not name: x by either
    # of its names or folders, anything else by its path or a folder above it.
    unnamed() {
      local file at
      while read -r file; do
        [[ -n $file ]] || continue
        at=$file
        [[ ${at##*/} == x ]] && at=${at%/*}
        while [[ $at == "$office"* ]]; do
          [[ ${file##*/} == x ]] && grep -qE "^left as it was: $office/(one|two)(/x)?, " <<<"$1" && continue 2
          grep -qF "left as it was: $at, " <<<"$1" && continue 2
          at=${at%/*}
        done
        echo "$file"
      done < <(find "$office" -xdev -user "$bob")
    }
    give_back_moved
    : >"$log"
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || fail "leave, with nothing moving, was not done: $(cat "$log")"
    [[ -z $(find "$office" -xdev -user "$bob") ]] || fail "leave, with nothing moving, left bob $(find "$office" -xdev -user "$bob")"
    done_runs=0
    for ((i = 0; i < 40; ++i)); do
      give_back_moved
      rm -f "$disk/other/moving"
      setpriv --reuid="$alice" --regid="$alice" --init-groups -- perl -MTime::HiRes=usleep -e '
        my ($one, $two, $moving) = @ARGV;
        for (my $n = 0; ; ++$n) {
          rename $one, $two or die "rename: $!";
          if ($n == 0) { open(my $f, ">", $moving) or die "$moving: $!"; close $f }
          usleep 2000;
          rename $two, $one or die "rename: $!";
          usleep 2000;
        }' "$office/one/x" "$office/two/x" "$disk/other/moving" 2>"$work/mover" &
      mover=$!
      started+=("$mover")
      for ((wait = 0; wait < 500; ++wait)); do [[ ! -e $disk/other/moving ]] || break; sleep 0.01; done
      [[ -e $disk/other/moving ]] || fail "alice's moves did not start: $(cat "$work/mover")"
      from=$(stat -c %s "$log")
      status=0
      quiet_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
      kill "$mover"
      wait "$mover" 2>/dev/null || true
      out=$(tail -c +$((from + 1)) "$log")
      if ((status == 0)); then
        [[ -z $(find "$office" -xdev -user "$bob") ]] ||
          fail "leave exited with 0 while bob still owns $(find "$office" -xdev -user "$bob"):"$'\n'"$out"
        ((++done_runs))
      else
        left=$(unnamed "$out")
        [[ -z $left ]] || fail "leave exited with $status and did not name $left, which bob still owns:"$'\n'"$out"
      fi
    done
    echo "qxoffice leave was done in $done_runs of 40 runs while alice moved bob's file, and named what it left in the others."
    exit 0
    ;;
  leave-mounts)
    # A disk mounted in a folder of bob's outside the office, with a program of his of the
    # office group's on it and one beside it on the disk walked, and his disk mounted in the
    # office's Backup/: the leave step takes the bit off the program on the disk walked alone,
    # and leaves each disk mounted below, its top included, as it was; its whole output, and
    # its status, are these.
    home=$disk/home/$bob
    mkdir -p "$home/usb"
    chown "$bob" "$home" "$home/usb"
    mount -t tmpfs -o "size=1m,mode=0755,uid=$(id -u "$bob")" "qx-office-usb-$run" "$home/usb"
    mounts+=("$home/usb")
    as_bob "for at in '$home' '$home/usb'; do cp /bin/true \$at/tool && chgrp $group \$at/tool && chmod 2755 \$at/tool; done"
    : >"$log"
    status=0
    office_step leave "$group" "$bob" "$office" "$bin" "$disk" || status=$?
    printed=$(cat "$log")
    expected="changed: $bob taken out of $group
changed: $office given the entry u:$bob:---
changed: $bin given the entry u:$bob:---
left as it was: $backup/stick, the top of another disk mounted there, $bob's; the step passes over other disks
changed: $backup/bobprog given to root (was $bob's), the office group may write it
changed: $backup/boblink given to root (was $bob's)
changed: $backup/bobcopy given to root (was $bob's)
changed: $backup/bobdir given to root (was $bob's)
changed: $backup/bobdir/f given to root (was $bob's)
changed: $home/tool: set-group-ID bit taken off
changed: $roots/bobprog: set-group-ID bit taken off"
    [[ $status == 1 && $printed == "$expected" ]] ||
      fail "leave, with disks mounted below, exited with $status and printed:"$'\n'"$(diff <(echo "$expected") <(echo "$printed"))"
    [[ $(stat -c %a "$home/tool"):$(stat -c %a "$home/usb/tool"):$(stat -c %U "$backup/stick/f") == "755:2755:$bob" ]] ||
      fail "leave changed what lies on a disk mounted below, or kept the bit of bob's program on the disk walked"
    echo "qxoffice leave left the disks mounted below as they were."
    exit 0
    ;;
  *) fail "no step $step" ;;
esac
echo "qxoffice $step held in 200 runs under the clerk's exchanges."
