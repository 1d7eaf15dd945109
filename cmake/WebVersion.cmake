# Writes the service worker into the page folder with a version taken from the files it caches, so a
# new build replaces the offline copy and an unchanged one keeps it.
#   cmake -DTEMPLATE=sw.js -DPAGE=folder -P WebVersion.cmake
set(wb_hashes "")
foreach(wb_file index.html page.js waybound.js waybound.wasm waybound.data manifest.webmanifest)
  file(SHA256 "${PAGE}/${wb_file}" wb_hash)
  string(APPEND wb_hashes "${wb_hash}")
endforeach()
string(SHA256 wb_version "${wb_hashes}")
string(SUBSTRING "${wb_version}" 0 16 WB_BUILD_VERSION)
configure_file("${TEMPLATE}" "${PAGE}/sw.js" @ONLY)
