# Settings of the build: service addresses compiled into the client.
# A development configuration file named by QUORVIX_CONFIG may override
# them at run time (see README).
set(QUORVIX_API_BASE_URL "https://api.quorvix.example" CACHE STRING "Main REST API base address")
set(QUORVIX_AUTH_BASE_URL "https://auth.quorvix.example" CACHE STRING "Authentication and users API base address")
set(QUORVIX_CALLS_BASE_URL "https://calls.quorvix.example" CACHE STRING "Calls gateway base address")
set(QUORVIX_CONVERSATIONS_BASE_URL "https://conversations.quorvix.example" CACHE STRING "Conversations gateway base address")
set(QUORVIX_TURN_SERVERS "turn:turn.quorvix.example:3478?transport=udp;turns:turn.quorvix.example:443?transport=tcp" CACHE STRING "TURN relay entries, ';'-separated")
set(QUORVIX_TURN_USERNAME "" CACHE STRING "TURN relay user name")
set(QUORVIX_TURN_CREDENTIAL "" CACHE STRING "TURN relay credential")
set(QUORVIX_CONNECTIVITY_CHECK_URLS "https://check1.quorvix.example/generate_204;https://check2.quorvix.example/generate_204" CACHE STRING "Connectivity-check addresses answering 204, ';'-separated")
set(QUORVIX_HELP_CENTER_HOST "help.quorvix.example" CACHE STRING "Host of the help centre (FAQs)")
set(QUORVIX_WEB_HOST "www.quorvix.example" CACHE STRING "Host of the company's web site (terms, privacy)")
set(QUORVIX_SUPPORT_EMAIL "support@quorvix.example" CACHE STRING "Customer support e-mail address")
set(QUORVIX_SUPPORT_PHONE "+18005550100" CACHE STRING "Customer support telephone number, dialable (+ and digits)")
set(QUORVIX_SUPPORT_PHONE_DISPLAY "(800) 555-0100" CACHE STRING "Customer support telephone number as shown")
set(QUORVIX_MAPS_BASE_URL "https://www.google.com" CACHE STRING "Map search service base address (a street address in a message opens its search page)")
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
