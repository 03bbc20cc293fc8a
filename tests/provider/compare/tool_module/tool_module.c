/* A library with nothing in it but a name: a copy of it loaded from a test's folder stands for the
   provider's own file, so the tools beside it are the ones the provider finds. */
int compare_tool_module_marker(void) {
    return 1;
}
