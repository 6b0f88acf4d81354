# Sourced by the translation scripts: the folders whose strings go through tr().
translation_sources() {
  local top=$1 dir
  for dir in app kit views inspect config update services diagnostics analysis forms protocol; do
    [ -d "$top/$dir" ] && echo "$top/$dir"
  done
  return 0
}
