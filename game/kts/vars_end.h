// Included after a folder's vars.def (see vars_begin.h).
#undef KTS_VAR
#undef KTS_VAR_NAMED
#undef KTS_GLOBAL
#undef KTS_GLOBAL_NAMED
#undef KTS_DEFINE_VARIABLES
