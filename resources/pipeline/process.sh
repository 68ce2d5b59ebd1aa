#!/bin/bash
# Processes one item folder of the Vessamoor library: transcribes its recording with whisper.cpp
# and has the item analysed by Claude Code or the Vessamoor server.
#
#   process.sh <item folder>
#
# Environment: TWF_UI_LANG ("pl" or "en"), TWF_AI_BACKEND ("claude", "cloud" or anything else
# for automatic), TWF_AI_MODE ("claude" or "off"), TWF_STEP ("all" or "transcribe"),
# TWF_CLAUDE (the Claude Code executable the application found, empty when it found none),
# TWF_WHISPER_MODEL_URL, TWF_WHISPER_MODEL_SIZE and TWF_WHISPER_MODEL_SHA1 (where the
# speech-recognition model comes from: its address, size in bytes and SHA-1, named when the
# model is missing).
#
# It reports through files of the folder: "status" (transcribing, analyzing, ready, done or
# error), transcript.srt, transcript.lang, result.json and note.md. What it says goes to
# standard output and standard error, which the application keeps as process.log. It never
# ends with "transcribing" or "analyzing" left behind.
# Messages carry typographic quotes, and the Claude Code command text quotes its variables.
# shellcheck disable=SC1111,SC2015,SC2016,SC2088
set -uo pipefail
# Bash 5.2 would read "&" in a ${var//pattern/replacement} replacement as the matched text;
# paths and names put into the prompts may hold any character.
shopt -u patsub_replacement 2>/dev/null || true

# The physical path of a folder, kept whole even when it ends in line feeds.
physical_path() {
    local path
    path=$(cd "$1" && pwd -P && printf x) || return 1
    path=${path%x}
    printf '%s' "${path%$'\n'}"
}

here=$(physical_path "$(dirname "${BASH_SOURCE[0]}")")
app="$here/../vessamoor"
ui=${TWF_UI_LANG:-pl}
step=${TWF_STEP:-all}
mode=${TWF_AI_MODE:-off}
backend=${TWF_AI_BACKEND:-auto}
claude_path=${TWF_CLAUDE:-}

# One plain sentence in the interface language.
say() {
    if [ "$ui" = pl ]; then printf '%s\n' "$1"; else printf '%s\n' "$2"; fi
}

if [ $# -ne 1 ] || [ ! -d "$1" ] || [ ! -f "$1/session.json" ]; then
    say "Użycie: process.sh <folder elementu z session.json>" \
        "Usage: process.sh <item folder holding session.json>" >&2
    exit 2
fi
dir=$(physical_path "$1")
library="$HOME/Vessamoor"
config="$library/config.json"

current=""
work=""

# The mode a plain redirection would give a new file; mktemp makes its files private.
file_mode=$(printf '%o' $((0666 & ~$(umask))))

# Replaces a file of the item folder atomically with standard input. The temporary file is
# named as the application names its own (".<name>.XXXXXX"), so that one a kill left behind is
# known for what it is and removed at the application's next start.
put_file() {
    local temporary
    temporary=$(mktemp "$dir/.$1.XXXXXX") || return 1
    if cat >"$temporary" && chmod "$file_mode" "$temporary" && mv -f "$temporary" "$dir/$1"; then
        return 0
    fi
    rm -f "$temporary"
    return 1
}

# Writes the one-word status atomically. Without it the application cannot tell what happened,
# so a status that cannot be written ends the run with an error of its own.
set_status() {
    current=$1
    if ! printf '%s' "$1" | put_file status 2>/dev/null; then
        current=""
        say "Nie można zapisać pliku „status” w folderze elementu: $dir" \
            "Cannot write the “status” file in the item folder: $dir" >&2
        exit 1
    fi
}

fail() {
    say "$1" "$2" >&2
    set_status error
    exit 1
}

finish() {
    [ -n "$work" ] && rm -rf "$work"
    if [ "$current" = transcribing ] || [ "$current" = analyzing ]; then
        say "Przetwarzanie przerwane." "Processing was interrupted." >&2
        set_status error
    fi
}
trap finish EXIT
trap 'exit 1' INT TERM HUP

command -v jq >/dev/null ||
    fail "Brak programu jq: zainstaluj pakiet „jq” (sudo apt install jq)." \
        "The jq program is missing: install the \"jq\" package (sudo apt install jq)."

meta() { jq -r "$1" "$dir/session.json"; }
setting() { [ -f "$config" ] && jq -r "$1" "$config" 2>/dev/null; }

# Exactly one JSON object: jq reads an empty file as no input at all and would pass it.
jq -e -s 'length == 1 and (.[0] | type == "object")' "$dir/session.json" >/dev/null 2>&1 ||
    fail "Plik session.json jest nieczytelny." "session.json cannot be read."
audio_name=$(meta '.audioFile // ""')

# A private folder for intermediate files and the transcription lock, never a fixed name in
# the shared /tmp.
if [ -n "${XDG_RUNTIME_DIR:-}" ] && [ -d "$XDG_RUNTIME_DIR" ]; then
    private="$XDG_RUNTIME_DIR/vessamoor"
else
    private="$HOME/.cache/vessamoor/tmp"
fi

make_work_folder() {
    mkdir -p "$private" && [ -O "$private" ] && [ ! -L "$private" ] && chmod 700 "$private" &&
        work=$(mktemp -d "$private/process-XXXXXX") ||
        fail "Nie można utworzyć folderu tymczasowego w $private." \
            "Cannot create a temporary folder in $private."
}

# One whisper-cli at a time across every processing script: each loads its own copy of the
# model and takes every core, so side by side they exhaust the memory and slow each other down.
# The lock goes with the file descriptor, also when the script is killed.
take_whisper_lock() {
    exec {whisper_lock}>>"$private/whisper.lock" ||
        fail "Nie można utworzyć pliku blokady w $private." \
            "Cannot create the lock file in $private."
    if ! flock -n "$whisper_lock"; then
        say "Czekam, aż skończy się inna transkrypcja…" \
            "Waiting for another transcription to end…"
        flock "$whisper_lock" ||
            fail "Nie można zablokować transkrypcji (flock)." \
                "Cannot take the transcription lock (flock)."
    fi
}

# The recording's path, used only when it resolves to a file inside the item folder.
audio_path() {
    local path
    case "$audio_name" in
    /*) return 1 ;;
    esac
    path=$(realpath -m -- "$dir/$audio_name") || return 1
    case "$path" in
    "$dir"/*) printf '%s' "$path" ;;
    *) return 1 ;;
    esac
}

# Where scripts/setup builds whisper-cli. An app started from the desktop may not have the
# user's own program folders on PATH, so this one is looked at by name.
whisper_folder="${XDG_DATA_HOME:-$HOME/.local/share}/vessamoor/bin"

# whisper.cpp's command-line program: the one setup built, else under one of the names its
# builds have used on PATH.
find_whisper() {
    local name path
    path="$whisper_folder/whisper-cli"
    [ -f "$path" ] && [ -x "$path" ] && {
        printf '%s' "$path"
        return 0
    }
    for name in whisper-cli whisper-cpp; do
        path=$(type -P "$name") && {
            printf '%s' "$path"
            return 0
        }
    done
    # Old builds called it "main": accept that name only when it says it is whisper.cpp.
    path=$(type -P main) && timeout 10 "$path" --help 2>&1 | grep -qi whisper && {
        printf '%s' "$path"
        return 0
    }
    return 1
}

# A size in bytes as people read it: "1,6 GB" ("1.6 GB" in English), "488 MB".
readable_size() {
    local tenths
    if [ "$1" -ge 1000000000 ]; then
        tenths=$((($1 + 50000000) / 100000000))
        if [ "$ui" = pl ]; then
            printf '%d,%d GB' $((tenths / 10)) $((tenths % 10))
        else
            printf '%d.%d GB' $((tenths / 10)) $((tenths % 10))
        fi
    else
        printf '%d MB' $((($1 + 500000) / 1000000))
    fi
}

# The model file is missing, or none is set: says where the model comes from and the ways to put
# one in place. The application fetches it by itself only on the welcome sheet of its first start.
missing_model() {
    local model=$1 url=${TWF_WHISPER_MODEL_URL:-} size=${TWF_WHISPER_MODEL_SIZE:-}
    local sha1=${TWF_WHISPER_MODEL_SHA1:-} details="" from_pl="" from_en=""
    [[ "$size" =~ ^[0-9]{1,15}$ ]] && details="$(readable_size "$size"), $size B"
    [[ "$sha1" =~ ^[0-9a-f]{40}$ ]] && details="${details:+$details, }SHA-1 $sha1"
    if [ -n "$url" ]; then
        from_pl=" z $url${details:+ ($details)}"
        from_en=" from $url${details:+ ($details)}"
    fi
    [ -n "$model" ] &&
        fail "Brak modelu rozpoznawania mowy $model. Vessamoor pobiera go sam tylko przy pierwszym uruchomieniu; pobierz go$from_pl i zapisz jako $model albo wskaż inny plik modelu przyciskiem „Wybierz…” w Ustawieniach → Przetwarzanie." \
            "The speech-recognition model $model is missing. Vessamoor downloads it by itself only at its first start; download it$from_en and save it as $model, or choose another model file with “Choose…” in Settings → Processing."
    fail "Nie ustawiono modelu rozpoznawania mowy: pobierz go$from_pl i wskaż go przyciskiem „Wybierz…” w Ustawieniach → Przetwarzanie." \
        "No speech-recognition model is set: download it$from_en and choose it with “Choose…” in Settings → Processing."
}

transcribe() {
    local audio whisper model language detected
    audio=$(audio_path) || fail "Nagranie „$audio_name” nie leży w folderze elementu." \
        "The recording \"$audio_name\" is not inside the item folder."
    [ -f "$audio" ] || fail "Brak pliku nagrania „$audio_name”." \
        "The recording \"$audio_name\" is missing."
    command -v ffmpeg >/dev/null ||
        fail "Brak programu ffmpeg: zainstaluj pakiet „ffmpeg” (sudo apt install ffmpeg)." \
            "The ffmpeg program is missing: install the \"ffmpeg\" package (sudo apt install ffmpeg)."
    whisper=$(find_whisper) ||
        fail "Brak programu whisper-cli z whisper.cpp: uruchom scripts/setup z folderu Vessamoor (zbuduje go w $whisper_folder) albo umieść whisper-cli w PATH." \
            "The whisper-cli program of whisper.cpp is missing: run scripts/setup from the Vessamoor folder (it builds it into $whisper_folder) or put whisper-cli on your PATH."
    model=$(setting '.whisperModel // ""')
    case "$model" in
    "~") model=$HOME ;;
    "~/"*) model="$HOME/${model#\~/}" ;;
    esac
    [ -n "$model" ] && [ -f "$model" ] || missing_model "$model"
    language=$(setting '.language // "auto"')
    [ -n "$language" ] || language=auto

    make_work_folder
    set_status transcribing
    say "Transkrypcja: $audio_name" "Transcribing: $audio_name"
    ffmpeg -nostdin -hide_banner -loglevel error -y -i "$audio" -ar 16000 -ac 1 \
        -c:a pcm_s16le "$work/audio.wav" ||
        fail "Nie udało się przygotować nagrania do transkrypcji (ffmpeg)." \
            "The recording could not be prepared for transcription (ffmpeg)."
    # Every core (whisper.cpp itself would take at most four), with threads that sleep while
    # they wait: spinning ones starve each other as soon as anything else runs beside them
    # (a call, a build), and a minute of speech then takes many minutes.
    take_whisper_lock
    OMP_WAIT_POLICY=${OMP_WAIT_POLICY:-passive} "$whisper" -m "$model" -f "$work/audio.wav" \
        -l "$language" -osrt -oj -of "$work/transcript" -t "$(nproc)" ||
        fail "Transkrypcja nie powiodła się (whisper.cpp)." \
            "Transcription failed (whisper.cpp)."
    exec {whisper_lock}>&-
    [ -f "$work/transcript.srt" ] ||
        fail "whisper.cpp nie zapisał transkrypcji." "whisper.cpp wrote no transcript."

    detected=$language
    if [ "$language" = auto ] && [ -f "$work/transcript.json" ]; then
        detected=$(jq -r '.result.language // "auto"' "$work/transcript.json" 2>/dev/null)
    fi
    if [ -n "$detected" ] && [ "$detected" != auto ]; then
        printf '%s' "$detected" | put_file transcript.lang
    fi
    # The app's SRT reader splits cues at blank lines: line ends must be LF.
    tr -d '\r' <"$work/transcript.srt" | put_file transcript.srt ||
        fail "Nie można zapisać transkrypcji w folderze elementu." \
            "The transcript cannot be written into the item folder."
}

# The item's files that the analysis reads, one "- path: what it is" line each.
material_list() {
    local name file count=0
    for name in session.json context.md; do
        [ -f "$dir/$name" ] && printf -- '- %s\n' "$dir/$name"
    done
    if [ -s "$dir/transcript.speakers.txt" ]; then
        printf -- '- %s (transcript with speaker names)\n' "$dir/transcript.speakers.txt"
    elif [ -f "$dir/transcript.srt" ]; then
        printf -- '- %s (transcript)\n' "$dir/transcript.srt"
    fi
    for name in text.txt body.txt email.txt email.eml; do
        [ -s "$dir/$name" ] && printf -- '- %s\n' "$dir/$name"
    done
    if [ -d "$dir/files" ] && [ ! -L "$dir/files" ]; then
        for file in "$dir"/files/*; do
            [ -f "$file" ] && [ "$count" -lt 50 ] && printf -- '- %s (attached file)\n' "$file"
            count=$((count + 1))
        done
        count=0
    fi
    if [ -d "$dir/screens" ] && [ ! -L "$dir/screens" ]; then
        while IFS= read -r file; do
            count=$((count + 1))
            [ "$count" -le 16 ] && printf -- '- %s (image)\n' "$file"
        done < <(find "$dir/screens" -maxdepth 1 -type f \
            \( -iname '*.png' -o -iname '*.jpg' -o -iname '*.jpeg' -o -iname '*.heic' \) |
            LC_ALL=C sort)
    fi
}

# The analysis prompt for the chosen backend: the shared instructions with the item's place,
# the language of the answer and where the material is.
build_prompt() {
    local template place material language project
    template=$(<"$here/prompt_analyze.md") || return 1
    project=$(meta '.projectId // ""')
    if [ "$project" = _inbox ]; then
        place=$(<"$here/prompt_place_inbox.md") || return 1
    else
        place=$(<"$here/prompt_place_project.md") || return 1
    fi
    if [ "$1" = claude ]; then
        material="The item's files are in the folder $dir. Read each of these with the Read tool, images included:
$(material_list)"
    else
        material="The item's files follow as documents (session.json, context.md, the transcript, the texts of notes and mails) and images (its screenshots)."
    fi
    if [ "$ui" = pl ]; then language=Polish; else language=English; fi
    template=${template//'{{PLACE}}'/$place}
    template=${template//'{{MATERIAL}}'/$material}
    printf '%s' "${template//'{{LANGUAGE}}'/$language}"
}

# Keeps the answer only when it is a result the application can read: every field of the
# right type, change requests with id and title, transcript lines with text.
check_result() {
    jq -e '
        def opt(k; test): (.[k] == null) or (.[k] | test);
        def str: type == "string";
        def strs: type == "array" and all(.[]; type == "string");
        def line: type == "object" and (.text | str) and opt("time"; str)
            and opt("screenshot"; str);
        def request: type == "object" and (.id | str) and (.title | str)
            and opt("location"; str) and opt("what"; str) and opt("why"; str)
            and opt("quote"; str) and opt("time"; str) and opt("screenshot"; str)
            and opt("acceptance"; strs) and opt("priority"; str) and opt("related"; strs);
        type == "object"
        and opt("title"; str) and opt("summary"; str) and opt("keyPoints"; strs)
        and opt("changeRequests"; type == "array" and all(.[]; request))
        and opt("openQuestions"; strs)
        and opt("transcript"; type == "array" and all(.[]; line))
        and opt("suggestedProjectId"; str) and opt("suggestedGroupId"; str)
        and opt("suggestionReason"; str) and opt("suggestionConfidence"; type == "number")
        and opt("speakerNames"; type == "object" and all(.[]; type == "string"))
        and opt("isEmpty"; type == "boolean")' >/dev/null
}

# Runs a command with standard input from a file, in a process group of its own:
#   run_limited <seconds> <input file> <command…>
# At the time limit the whole group is ended: SIGTERM, then SIGKILL after a grace period also
# when the command itself has gone, since what it started may ignore SIGTERM. The status is the
# command's, or 124 when the limit ended it.
run_limited() {
    local limit=$1 input=$2 command timer ended="" status
    shift 2
    setsid "$@" <"$input" &
    command=$!
    sleep "$limit" &
    timer=$!
    wait -n -p ended "$command" "$timer"
    status=$?
    if [ "$ended" = "$command" ]; then
        kill "$timer" 2>/dev/null
        wait "$timer"
        return "$status"
    fi
    kill -TERM -- "-$command" 2>/dev/null
    sleep 10
    kill -KILL -- "-$command" 2>/dev/null
    wait "$command"
    return 124
}

# Claude Code gives its reasons (such as "Not logged in") on standard output, which went into
# the answer file: its last lines go into the log.
log_answer() {
    [ -s "$work/answer.txt" ] && tail -n 20 "$work/answer.txt" >&2
}

fail_without_claude() {
    fail "Brak Claude Code: zainstaluj go (claude.ai/code) albo wybierz serwer Vessamoor w Ustawieniach." \
        "Claude Code is not installed: install it (claude.ai/code) or choose the Vessamoor server in Settings."
}

analyse_with_claude() {
    local answer json options model limit
    [ -n "$claude_path" ] || fail_without_claude
    build_prompt claude >"$work/prompt.md" ||
        fail "Brak plików poleceń obok skryptu przetwarzania." \
            "The prompt files next to the processing script are missing."
    options='--allowedTools Read Glob Grep --add-dir "$TWF_DIR" --permission-mode default'
    model=$(setting '.claudeModel // ""')
    if [ -n "$model" ]; then
        export TWF_MODEL=$model
        options+=' --model "$TWF_MODEL"'
    else
        unset TWF_MODEL
    fi
    limit=$(setting 'if (.claudeTimeLimit | type) == "number" and .claudeTimeLimit > 0
        then .claudeTimeLimit | floor else 1800 end')
    [ -n "$limit" ] || limit=1800
    say "Analiza: Claude Code ($claude_path)" "Analysis: Claude Code ($claude_path)"
    # The one command form of the application: the prompt on standard input, which takes any
    # length. A run past its time limit is ended, with whatever it started.
    (cd "$dir" && export TWF_DIR=$dir &&
        run_limited "$limit" "$work/prompt.md" /bin/bash -lc \
            'export PATH="${TWF_CLAUDE%/*}:$PATH"; exec "$TWF_CLAUDE" -p '"$options") \
        >"$work/answer.txt"
    case $? in
    0) ;;
    124)
        log_answer
        # Whole minutes are said in minutes, any other limit in seconds.
        span="$limit s"
        [ $((limit % 60)) -eq 0 ] && span="$((limit / 60)) min"
        fail "Claude Code nie skończył w ciągu $span i został zatrzymany; przetwarzanie przerwane." \
            "Claude Code did not finish within $span and was stopped; processing was interrupted."
        ;;
    127) fail_without_claude ;;
    *)
        log_answer
        fail "Claude Code zakończył się błędem; szczegóły powyżej." \
            "Claude Code failed; see the messages above."
        ;;
    esac

    # The JSON object inside the answer: from its first "{" to its last "}".
    answer=$(<"$work/answer.txt")
    case "$answer" in
    *"{"*"}"*) ;;
    *)
        log_answer
        fail "Odpowiedź Claude Code nie zawiera wyniku JSON." \
            "Claude Code's answer holds no JSON result."
        ;;
    esac
    json="{${answer#*\{}"
    json="${json%\}*}}"
    printf '%s' "$json" | check_result ||
        fail "Wynik Claude Code nie ma postaci result.json." \
            "Claude Code's result is not in the form of result.json."
    printf '%s' "$json" | jq . | put_file result.json ||
        fail "Nie można zapisać result.json." "result.json cannot be written."
}

analyse_on_server() {
    local status
    [ -x "$app" ] ||
        fail "Brak programu vessamoor obok skryptu przetwarzania ($app)." \
            "The vessamoor program is missing next to the processing script ($app)."
    build_prompt cloud >"$work/prompt.md" ||
        fail "Brak plików poleceń obok skryptu przetwarzania." \
            "The prompt files next to the processing script are missing."
    say "Analiza: serwer Vessamoor" "Analysis: Vessamoor server"
    "$app" --analyze "$dir" "$work/prompt.md" "$work/note.md"
    status=$?
    case $status in
    0) ;;
    2) fail "Zaloguj się do konta Vessamoor w głównym oknie aplikacji (przycisk „Zaloguj się w przeglądarce”), aby analizować na serwerze." \
        "Sign in to your Vessamoor account in the app's main window (the “Sign in in the browser” button) to analyse on the server." ;;
    *) fail "Analiza na serwerze nie powiodła się; szczegóły powyżej." \
        "The server analysis failed; see the messages above." ;;
    esac
    [ -f "$dir/result.json" ] && check_result <"$dir/result.json" ||
        fail "Serwer nie zwrócił wyniku w postaci result.json." \
            "The server returned no result in the form of result.json."
}

# note.md: the result as a readable note.
write_note() {
    if [ -s "$work/note.md" ]; then
        put_file note.md <"$work/note.md"
        return
    fi
    local headings
    if [ "$ui" = pl ]; then
        headings='["Podsumowanie","Najważniejsze","Do zrobienia","Otwarte pytania"]'
    else
        headings='["Summary","Key points","To do","Open questions"]'
    fi
    jq -r --argjson h "$headings" --arg fallback "$(meta '.title // .id')" '
        def section(title; lines): if (lines | length) > 0
            then "\n## \(title)\n\n" + (lines | join("\n")) + "\n" else "" end;
        "# \(.title // $fallback)\n"
        + (if .summary then "\n## \($h[0])\n\n\(.summary)\n" else "" end)
        + section($h[1]; [(.keyPoints // [])[] | "- \(.)"])
        + section($h[2]; [(.changeRequests // [])[]
            | "- [ ] \(.id) \(.title)" + (if .what then " — \(.what)" else "" end)])
        + section($h[3]; [(.openQuestions // [])[] | "- \(.)"])
    ' "$dir/result.json" | put_file note.md ||
        fail "Nie można zapisać note.md." "note.md cannot be written."
}

# A recording with both tracks gets transcript.speakers.txt: who said each line.
attribute_speakers() {
    [ -f "$dir/transcript.srt" ] && [ -f "$dir/mic.m4a" ] && [ -f "$dir/system.m4a" ] &&
        [ -x "$app" ] || return 0
    "$app" --speakers "$dir" ||
        say "Nie udało się ustalić mówców; analiza bez nich." \
            "Speakers could not be told apart; analysing without them."
}

analyse() {
    [ -n "$work" ] || make_work_folder
    set_status analyzing
    attribute_speakers
    if [ "$backend" = claude ] || { [ "$backend" != cloud ] && [ -n "$claude_path" ]; }; then
        analyse_with_claude
    else
        analyse_on_server
    fi
    write_note
}

if [ -n "$audio_name" ] && [ ! -f "$dir/transcript.srt" ]; then
    transcribe
fi

if [ "$step" = all ] && [ "$mode" = claude ]; then
    analyse
    set_status "done"
elif [ "$step" != all ] && [ "$mode" = claude ]; then
    set_status ready
else
    set_status "done"
fi
say "Gotowe." "Done."
