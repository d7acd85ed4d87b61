# Orca's speech goes to speech-dispatcher through this module, which hangs
# Orca on a machine without sound. Missing, Orca runs without speech and its
# debug log still holds every line it would speak ("SPEECH OUTPUT: '...'").
raise ImportError("no speech-dispatcher in the editor's screen reader test")
