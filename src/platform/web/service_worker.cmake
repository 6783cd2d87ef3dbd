# Writes the page's service worker, WEB_DIR/sw.js, from TEMPLATE: the SHA-256
# of every file in WEB_DIR (the page's files, whoever put them there) and the
# build, named by VERSION and a hash over all of them.
# cmake -DWEB_DIR=... -DTEMPLATE=... -DVERSION=... -P service_worker.cmake
file(GLOB_RECURSE names LIST_DIRECTORIES false RELATIVE "${WEB_DIR}" "${WEB_DIR}/*")
list(REMOVE_ITEM names sw.js)
list(SORT names)
set(entries "")
set(all "")
foreach(name IN LISTS names)
  file(SHA256 "${WEB_DIR}/${name}" hash)
  string(APPEND entries "  '${name}': '${hash}',\n")
  string(APPEND all "${name} ${hash}\n")
endforeach()
string(SHA256 build "${all}")
string(SUBSTRING "${build}" 0 16 build)
set(SNAKE_WEB_BUILD "${VERSION}-${build}")
string(REGEX REPLACE ",\n$" "" SNAKE_WEB_FILES "${entries}")
configure_file("${TEMPLATE}" "${WEB_DIR}/sw.js" @ONLY)
