# Code that only the tests run, the tests' own and the devserver they start, compiles alike in the
# sanitizer and the optimised tree: unoptimised, without the sanitizers' instrumentation, with line
# tables, and naming no build folder. CI builds both trees, and the second one then takes these
# objects from the compiler cache (it rewrites paths under the checkout; scripts/build.sh sets it
# up). Unoptimised, the tests' code compiles in two thirds of the time of -O2 (a core API batch:
# 21 CPU-s against 33), and a devserver batch in 65 CPU-s where it took 85 instrumented and 107 at
# -O2. The executables still carry the sanitizer runtimes in the sanitizer tree, so a leak anywhere
# still ends its test; what the tests drive of the product (the app, the runner, the engine)
# stays as its tree builds it, instrumented there, so that a fault of its code ends its test too.
macro(belmiq_compile_alike_in_every_tree)
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O0 -g1 -DNDEBUG")
  if(BELMIQ_SANITIZE)
    get_directory_property(belmiq_alike_options COMPILE_OPTIONS)
    list(REMOVE_ITEM belmiq_alike_options ${BELMIQ_SANITIZER_COMPILE_OPTIONS})
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${belmiq_alike_options}")
  endif()
endmacro()
