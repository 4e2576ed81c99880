# The lists of a tree that breaks the layer rules (for the check's own test).
set(KVL_SUBSYSTEMS support low mid top)
set(KVL_USES_low)
set(KVL_USES_mid low top)
set(KVL_USES_top mid low)
