// Every layer library is built from its folder's sources and this file, so that a layer whose
// folder is still empty links as an empty library.
