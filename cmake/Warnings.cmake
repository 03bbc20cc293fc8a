add_library(zarnik_warnings INTERFACE)
target_compile_options(zarnik_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
