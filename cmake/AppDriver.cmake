# The client process of the two-client tests and of the voice benchmark: the app booted as the
# runner boots it, driven through its home screen. Both trees that need it include this file.
include_guard(GLOBAL)

set(BELMIQ_TESTS_DIR ${CMAKE_SOURCE_DIR}/tests)
add_executable(belmiq_app_driver ${BELMIQ_TESTS_DIR}/support/app_driver_main.cpp
  ${BELMIQ_TESTS_DIR}/support/app_driver.cpp ${BELMIQ_TESTS_DIR}/support/painted_text.cpp
  ${BELMIQ_TESTS_DIR}/support/shown_row.cpp ${BELMIQ_TESTS_DIR}/support/user_input.cpp
  ${BELMIQ_TESTS_DIR}/support/sealed_environment.cpp ${BELMIQ_TESTS_DIR}/support/closed_port.cpp
  ${BELMIQ_TESTS_DIR}/support/xtest_keyboard.cpp
  ${BELMIQ_TESTS_DIR}/features/friends/e2e_driver/friends_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/chat/e2e_driver/chat_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/direct_messages/e2e_driver/dm_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/core/livekit/e2e_driver/played_sound.cpp
  ${BELMIQ_TESTS_DIR}/core/livekit/e2e_driver/played_video.cpp
  ${BELMIQ_TESTS_DIR}/core/livekit/e2e_driver/voice_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/servers/e2e_driver/servers_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/servers/e2e_driver/bots_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/people/e2e_driver/people_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/forge/e2e_driver/forge_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/members/e2e_driver/members_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/home/e2e_driver/home_column_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/dnd/e2e_driver/tabletop_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/voice/e2e_driver/world_screen_reader.cpp
  ${BELMIQ_TESTS_DIR}/features/voice/e2e_driver/round_results_reader.cpp)
target_include_directories(belmiq_app_driver PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(belmiq_app_driver PRIVATE belmiq_app belmiq_runner_core Qt6::Test)
target_compile_definitions(belmiq_app_driver PRIVATE
  BELMIQ_OFFSCREEN_DESKTOP="${BELMIQ_TESTS_DIR}/support/offscreen_desktop.json")
