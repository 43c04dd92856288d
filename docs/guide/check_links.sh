#!/bin/sh
# The guide's links, in the HTML pandoc made of it: each link to a heading
# finds it, and no link or picture points to a file, which would not travel
# with the one HTML file. Addresses on the web are the reader's to follow.
#   check_links.sh GUIDE.html
set -u
html=$1
[ -s "$html" ] || { echo "check_links: $html is missing or empty" >&2; exit 1; }

ids=$(grep -o ' id="[^"]*"' "$html" | sed 's/^ id="\(.*\)"$/\1/')
status=0
for link in $(grep -o ' href="[^"]*"' "$html" | sed 's/^ href="\(.*\)"$/\1/'); do
  case $link in
    '#'*)
      if ! printf '%s\n' "$ids" | grep -qxF -- "${link#\#}"; then
        echo "check_links: $html: no heading for the link $link" >&2
        status=1
      fi ;;
    http://* | https://* | mailto:*) ;;
    *)
      echo "check_links: $html: the link $link points to a file the guide does not carry" >&2
      status=1 ;;
  esac
done
for picture in $(grep -o ' src="[^"]\{0,60\}' "$html" | sed 's/^ src="//'); do
  case $picture in
    data:*) ;;
    *)
      echo "check_links: $html: the picture $picture is not inside the guide" >&2
      status=1 ;;
  esac
done
exit $status
