# Benchmarks of the media library's support library: digests against EVP,
# whole-file reads against read(), bencode against a bare walker and the
# torrent record against a SHA-1 of the file.
if(TARGET medialib_support)
  foreach(name medialib_digest_bench medialib_file_read_bench medialib_bencode_bench
               medialib_torrent_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE medialib_support benchmark::benchmark)
  endforeach()
  foreach(name medialib_digest_bench medialib_torrent_bench)
    target_link_libraries(${name} PRIVATE OpenSSL::Crypto)
  endforeach()
  # The generated torrents come from the tests' writer.
  foreach(name medialib_bencode_bench medialib_torrent_bench)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/medialib/support/torrent/tests)
  endforeach()
endif()
