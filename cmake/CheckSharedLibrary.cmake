# cmake -DLIBRARY=<path> -P CheckSharedLibrary.cmake
# Fails unless the shared library exports JNI_OnLoad and Java_* natives and
# nothing else, and needs no SDL library.
if(NOT LIBRARY OR NOT EXISTS "${LIBRARY}")
  message(FATAL_ERROR "no library at '${LIBRARY}'")
endif()
find_program(NM nm REQUIRED)
find_program(READELF readelf REQUIRED)

execute_process(COMMAND ${NM} -D --defined-only --format=posix "${LIBRARY}"
                OUTPUT_VARIABLE nm_out RESULT_VARIABLE nm_rc)
if(NOT nm_rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REGEX REPLACE "\n$" "" nm_out "${nm_out}")
string(REPLACE "\n" ";" lines "${nm_out}")
set(natives 0)
set(onload 0)
set(others "")
foreach(line ${lines})
  string(REGEX REPLACE " .*" "" sym "${line}")
  if(sym STREQUAL "JNI_OnLoad")
    set(onload 1)
  elseif(sym MATCHES "^Java_")
    math(EXPR natives "${natives} + 1")
  else()
    list(APPEND others "${sym}")
  endif()
endforeach()
message(STATUS "exports: JNI_OnLoad ${onload}, Java_* natives ${natives}, others [${others}]")
if(NOT onload OR natives EQUAL 0)
  message(FATAL_ERROR "JNI_OnLoad or the Java_* natives are not exported")
endif()
if(others)
  message(FATAL_ERROR "exports other than JNI_OnLoad and Java_*: ${others}")
endif()

# The natives the Java shell's classes declare, each exported under its JNI name.
set(required_natives
  Java_com_quandor_qndjavalib_QNDActivity_nativeHandleBackButton
  Java_com_quandor_qndjavalib_QNDActivity_nativeHandleHomeButton)
foreach(cls QNDInAppBilling AmazonInAppBilling)
  foreach(fn nativeProductsLoadedCallBack nativeProductsLoadFailedCallBack nativeProductPurchasedCallBack
             nativeProductPurchaseFailedCallBack nativeProductPurchaseCancelledCallBack
             nativeProductReceiptAdapterCallBack)
    list(APPEND required_natives Java_com_quandor_qndjavalib_${cls}_${fn})
  endforeach()
endforeach()
# The offer wall's callbacks.
foreach(fn nativeEarnedTapPointsCallBack nativeTJViewClosedCallBAck nativeSpentTapPointsCallBack)
  list(APPEND required_natives Java_com_corvessa_harlowtidebingo_TapjoyManager_${fn})
endforeach()
# The social network's callbacks.
foreach(fn nativeLogInSuccessCallBack nativeSessionStateOpenedCallBack nativeLogInFailCallBack
           nativeUserDetailsCallBack nativeFriendsCallBack nativeNonPlayingFriendsCallBack nativeInvitedCallBack
           nativeGiftedCallBack nativePublishedCallBack nativeImageCallBack nativeClearAppRequestCallBack
           nativeGetRequestResponseCallBack nativeGetRequestCallBack nativeGotRequestsCallBack
           nativeGetUserLikesRequestCallBack nativeGetUserPermisionRequestCallBack
           nativeInterstitialAdLoadedCallBack nativeInterstitialAdClickedCallBack
           nativeInterstitialAdClosedCallBack nativeInterstitialAdFailedCallBack nativeBannerLoadedCallBack
           nativeBannerAdClickedCallBack nativeBannerAdFailedCallBack)
  list(APPEND required_natives Java_com_quandor_qndjavalib_ZPFacebookManager_${fn})
endforeach()
set(missing "")
foreach(sym ${required_natives})
  string(REGEX MATCH "(^|\n)${sym} " found "${nm_out}\n")
  if(NOT found)
    list(APPEND missing "${sym}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "natives not exported: ${missing}")
endif()

execute_process(COMMAND ${READELF} -d "${LIBRARY}" OUTPUT_VARIABLE dyn RESULT_VARIABLE re_rc)
if(NOT re_rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]]*\\]" needed_lines "${dyn}")
set(needed "")
foreach(line ${needed_lines})
  string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" lib "${line}")
  list(APPEND needed "${lib}")
endforeach()
message(STATUS "needs: ${needed}")
if(needed MATCHES "SDL")
  message(FATAL_ERROR "the library needs an SDL library: ${needed}")
endif()
