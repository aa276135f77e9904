# Parsers of outside input in the media library's support library.

# Base32 texts.
suite_add_fuzzer(medialib_base32_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/medialib_base32_fuzz.cpp
                 LIBS medialib_support)

# Bencode, torrent files and RealMedia headers.
foreach(name medialib_bencode_fuzz medialib_torrent_fuzz medialib_realmedia_fuzz)
  suite_add_fuzzer(${name} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp LIBS medialib_support)
endforeach()

# Writes seed corpora for the three from the tests' file writers:
#   medialib_seed_writer <folder>  makes <folder>/bencode, torrent, realmedia.
add_executable(medialib_seed_writer ${CMAKE_CURRENT_LIST_DIR}/medialib_seed_writer.cpp)
target_include_directories(medialib_seed_writer PRIVATE
  ${PROJECT_SOURCE_DIR}/medialib/support/text/tests
  ${PROJECT_SOURCE_DIR}/medialib/support/torrent/tests)
