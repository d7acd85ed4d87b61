// Qt resources need a target with at least one source.
