#!/usr/bin/env bash
# valdra-sim's command line as run.sh reads it before passing it on: which arguments are
# options, which are the values of options, and whether a scenario, a report folder or a request
# for help is among them. Sourced by run.sh and by its test (tests/scripts).

# The options of valdra-sim that take a value (sim/main.cpp); the test holds this list
# to the options `valdra-sim --help` shows with a value.
sim_value_options=(--plugin --seed --render --at --platform --win64-build --win32-build)

# sim_takes_value OPTION: OPTION is one whose value is the next argument.
sim_takes_value() {
  local option
  for option in "${sim_value_options[@]}"; do
    [ "$1" = "$option" ] && return 0
  done
  return 1
}

# sim_args_read ARGS...: sets sim_has_scenario (1 when an argument is a scenario, a positional
# argument of valdra-sim), sim_render_dir (the value of --render; empty without it),
# sim_has_render (1 when --render is given) and sim_wants_help (1 for -h, -?, --help or
# --help-all). Options take their value as the next argument or after "=", as Qt's parser
# reads them; after "--" every argument is positional.
sim_args_read() {
  sim_has_scenario=0 sim_has_render=0 sim_render_dir='' sim_wants_help=0
  local arguments=("$@") i argument
  for ((i = 0; i < ${#arguments[@]}; i++)); do
    argument=${arguments[i]}
    case $argument in
      --)
        [ $((i + 1)) -lt ${#arguments[@]} ] && sim_has_scenario=1
        return 0
        ;;
      -h | '-?' | --help | --help-all) sim_wants_help=1 ;;
      --render=*) sim_has_render=1 sim_render_dir=${argument#--render=} ;;
      --render) sim_has_render=1 i=$((i + 1)) sim_render_dir=${arguments[i]:-} ;;
      -*) sim_takes_value "$argument" && i=$((i + 1)) ;;
      *) sim_has_scenario=1 ;;
    esac
  done
  return 0
}

# Run as a script, it prints what it read: has_scenario=N render=DIR has_render=N help=N.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  sim_args_read "$@"
  printf 'has_scenario=%s render=%s has_render=%s help=%s\n' "$sim_has_scenario" "$sim_render_dir" \
    "$sim_has_render" "$sim_wants_help"
fi
