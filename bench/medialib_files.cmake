# Benchmarks of the media library's support library: digests against EVP and
# whole-file reads against read().
if(TARGET medialib_support)
  foreach(name medialib_digest_bench medialib_file_read_bench)
    add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
    target_link_libraries(${name} PRIVATE medialib_support benchmark::benchmark)
  endforeach()
  target_link_libraries(medialib_digest_bench PRIVATE OpenSSL::Crypto)
endif()
