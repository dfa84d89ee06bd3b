// The community fixture of the service tests, built into this test executable too.
#include "tests/core/services/community_fixture.cpp"
