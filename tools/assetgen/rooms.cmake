# Zips the sample rooms that qnd_assetgen laid out and writes the asset
# server's folder: the bundles and icons under rooms/, the game data's
# pictures, and the room list with each bundle's and icon's real MD5 and the
# bundle's size. Packaged rooms ("isBundled")
# also go into the application package's staging folder.
#   cmake -DROOMS=<assetgen --rooms-out> -DOUT=<asset server folder> -DPACKAGE=<package assets folder> -P rooms.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/rooms)
# Icons and the pictures the game data names, as they were drawn.
file(COPY ${ROOMS}/files/ DESTINATION ${OUT})
file(GLOB _records ${ROOMS}/records/*.json)
list(SORT _records)
set(_machines "")
foreach(_record ${_records})
  file(READ ${_record} _meta)
  string(JSON _bundle GET ${_meta} bundle)
  string(JSON _entry GET ${_meta} record)
  get_filename_component(_stem ${_bundle} NAME_WE)
  set(_stage ${ROOMS}/bundles/${_stem})
  file(GLOB _files RELATIVE ${_stage} ${_stage}/*)
  list(SORT _files)
  # A fixed time stamp keeps the zip, and so its checksum, the same each build.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/rooms/${_bundle} --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${_files}
    WORKING_DIRECTORY ${_stage} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "rooms: cannot zip ${_stage}")
  endif()
  file(MD5 ${OUT}/rooms/${_bundle} _md5)
  file(SIZE ${OUT}/rooms/${_bundle} _size)
  string(JSON _entry SET ${_entry} assetChecksum "\"${_md5}\"")
  string(JSON _entry SET ${_entry} assetSize ${_size})
  string(JSON _icon ERROR_VARIABLE _noIcon GET ${_entry} iconUrl)
  if(NOT _noIcon)
    get_filename_component(_iconName ${_icon} NAME)
    file(MD5 ${OUT}/rooms/${_iconName} _iconMd5)
    string(JSON _entry SET ${_entry} iconChecksum "\"${_iconMd5}\"")
  endif()
  string(JSON _bundled GET ${_entry} isBundled)
  if(_bundled)
    file(COPY ${OUT}/rooms/${_bundle} DESTINATION ${PACKAGE})
  endif()
  list(APPEND _machines "${_entry}")
endforeach()
list(JOIN _machines ",\n  " _list)
file(WRITE ${OUT}/rooms.json "{\"machines\": [\n  ${_list}\n]}\n")

# The limited-time offers' resources: each folder that qnd_assetgen laid out
# under offers/ zipped as offers/<name>.zip (each sheet picture also under its
# "-hd" name, which the game looks for on HD displays), and offers.json with
# each zip's MD5.
file(MAKE_DIRECTORY ${OUT}/offers)
file(GLOB _offers LIST_DIRECTORIES true ${ROOMS}/offers/*)
list(SORT _offers)
set(_sums "")
foreach(_offer ${_offers})
  if(NOT IS_DIRECTORY ${_offer})
    continue()
  endif()
  get_filename_component(_name ${_offer} NAME)
  file(GLOB _sheets ${_offer}/*_00.png)
  foreach(_sheet ${_sheets})
    string(REGEX REPLACE "\\.png$" "-hd.png" _hd ${_sheet})
    file(COPY_FILE ${_sheet} ${_hd})
  endforeach()
  file(GLOB _files RELATIVE ${_offer} ${_offer}/*)
  list(SORT _files)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT}/offers/${_name}.zip --format=zip "--mtime=2026-01-01 00:00:00 UTC" ${_files}
    WORKING_DIRECTORY ${_offer} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "offers: cannot zip ${_offer}")
  endif()
  file(MD5 ${OUT}/offers/${_name}.zip _md5)
  list(APPEND _sums "\"${_name}.zip\": \"${_md5}\"")
endforeach()
list(JOIN _sums ",\n  " _sumList)
file(WRITE ${OUT}/offers.json "{\n  ${_sumList}\n}\n")
