# Shared part of the web interface's cgi-bin programs: every request is logged with its path,
# its query string (still URL-encoded) and the user httpd authenticated.
webif_log() {
  printf 'ok\t%s\t%s\t%s\n' "$SCRIPT_NAME" "$QUERY_STRING" "$REMOTE_USER" >> /etc/tksim/log/web.log
  webif_hold
}
# /etc/tksim/web_hold, when a test writes a program's name into it ("reloadUserBouquets"):
# that request is logged and never answered; a test cuts the box off there (die).
webif_hold() {
  [ "$(cat /etc/tksim/web_hold 2>/dev/null)" = "${SCRIPT_NAME##*/}" ] || return 0
  while :; do sleep 1; done
}
webif_event() {
  echo "$1" >> /etc/tksim/log/event.log
}
# /etc/tksim/web_delay_s, when a test writes it: every answer comes that many seconds late.
webif_reply() {
  delay=$(cat /etc/tksim/web_delay_s 2>/dev/null)
  [ -n "$delay" ] && sleep "$delay"
  printf 'Content-Type: text/html\r\n\r\n<html><body>%s</body></html>\n' "$1"
}
webif_reload_delay() {
  delay=$(cat /etc/tksim/reload_delay_s 2>/dev/null)
  [ -n "$delay" ] && sleep "$delay"
}
