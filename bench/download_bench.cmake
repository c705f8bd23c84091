# The download benchmark's loopback file server is Debian's cpp-httplib (a shared build).
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(download_bench PRIVATE PkgConfig::HTTPLIB)
