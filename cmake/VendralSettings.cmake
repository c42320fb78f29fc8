# Build-time settings. Each can be overridden on the cmake command line (-DNAME=value).

set(VENDRAL_DEFAULT_SERVICE_URL "https://api.orvanta.app" CACHE STRING
    "Default address of the maker's web service, which also serves the game socket")
set(VENDRAL_DEFAULT_WEBSITE_URL "https://orvanta.app" CACHE STRING
    "Default address of the game's web site (invitation links, Apple sign-in return, uploads)")
set(vendral_four_stun_servers
    "stun:stun.l.google.com:19302 stun:stun1.l.google.com:19302 stun:stun2.l.google.com:19302 stun:stun.cloudflare.com:3478")
set(VENDRAL_DEFAULT_STUN_SERVERS "${vendral_four_stun_servers}" CACHE STRING
    "Default STUN servers for voice, separated by spaces")
# A build folder configured while the default was a single server keeps that value in its
# cache: it moves to the four.
if(VENDRAL_DEFAULT_STUN_SERVERS STREQUAL "stun:stun.l.google.com:19302")
  set(VENDRAL_DEFAULT_STUN_SERVERS "${vendral_four_stun_servers}" CACHE STRING
      "Default STUN servers for voice, separated by spaces" FORCE)
endif()
set(VENDRAL_DEFAULT_GOOGLE_LOGO_URL "https://www.gstatic.com/images/branding/product/2x/googleg_48dp.png"
    CACHE STRING "Default address of the Google logo on the sign-in button (empty: the letter G)")
