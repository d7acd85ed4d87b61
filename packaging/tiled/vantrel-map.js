// Vantrel maps (.map) in Tiled: a map format that Tiled opens, saves and
// converts like its own. No map is read or written here: vtme-render does
// both, so the bytes and the safe save are the editor's own.
//   open: vtme-render --export tmx MAP into the cache, then Tiled's TMX reader;
//   save: Tiled's TMX writer into the cache, then vtme-render --import TMX MAP.
// The cache is $XDG_CACHE_HOME/vtme-tiled (~/.cache/vtme-tiled), never this
// folder: Tiled takes every sub-folder of its extensions folder for an
// extension. Each file there is named from a hash of the map's whole path and
// removed when the open or save ends.
//
// Copyright (c) the Vantrel Map Editor developers. MIT licence (see LICENSE).

"use strict";

// Evaluated once, while this file loads: __filename exists only then.
const ownFolder = FileInfo.path(FileInfo.canonicalPath(__filename));
const tilesetFile = FileInfo.joinPaths(ownFolder, "vtme-tiles.tsx");

function environment(name) {
    return new Process().getEnv(name) || "";
}

function cacheFolder() {
    // A relative XDG_CACHE_HOME counts as unset, as the XDG base directories have it.
    const xdg = environment("XDG_CACHE_HOME");
    const base = FileInfo.isAbsolutePath(xdg) ? xdg
                                              : FileInfo.joinPaths(environment("HOME"), ".cache");
    return FileInfo.joinPaths(base, "vtme-tiled");
}

// The map's whole path, links resolved where they exist, so that two maps of
// one name in different folders never share a cache file.
function wholePath(fileName) {
    const folder = FileInfo.canonicalPath(FileInfo.path(fileName));
    return folder ? FileInfo.joinPaths(folder, FileInfo.fileName(fileName)) : fileName;
}

function cacheFile(fileName) {
    const folder = cacheFolder();
    // Made private (0700) as the XDG base directories ask; Tiled's own
    // File.makePath cannot set a mode.
    if (!File.exists(folder) &&
        new Process().exec("mkdir", ["-p", "-m", "0700", "--", folder], false) !== 0) {
        fail("Cannot make the cache folder " + folder);
    }
    // The base name too, for a readable message from vtme-render.
    const base = FileInfo.completeBaseName(fileName);
    return FileInfo.joinPaths(folder, Qt.md5(wholePath(fileName)) + "-" + base + ".tmx");
}

function removeFiles(paths) {
    for (const path of paths) {
        if (File.exists(path)) {
            File.remove(path);
        }
    }
}

// Tiled shows a thrown error in its window, but 1.8.2's command line drops a
// writer's message: it goes to the console (standard error) and to Tiled's
// list of issues as well.
function fail(message) {
    console.error(message);
    tiled.error(message);
    throw new Error(message);
}

// Runs vtme-render (VTME_RENDER, or the one on the PATH); fails with its own
// message.
function runRender(args, folder) {
    const program = environment("VTME_RENDER") || "vtme-render";
    const process = new Process();
    if (folder) {
        process.workingDirectory = folder;
    }
    const status = process.exec(program, args, false);
    const said = process.readStdErr().trim();
    process.close();
    if (status === 0) {
        return;
    }
    const message = status === -1 ? "Cannot run " + program +
                                    ": install the Vantrel Map Editor or set VTME_RENDER"
                                  : said || program + " failed with status " + status;
    fail(message);
}

tiled.registerMapFormat("vtme", {
    name: "Vantrel map",
    extension: "map",

    read: function (fileName) {
        const tmx = cacheFile(fileName);
        // --export writes the tileset beside the TMX.
        const written = [tmx, FileInfo.joinPaths(FileInfo.path(tmx), "vtme-tiles.tsx"),
                         FileInfo.joinPaths(FileInfo.path(tmx), "vtme-tiles.png")];
        try {
            // From the map's folder, so that a message names the file as the user does.
            runRender(["--export", "tmx", FileInfo.fileName(fileName), tmx],
                      FileInfo.path(fileName));
            // The map takes the tileset installed beside this file instead, embedded,
            // so that what Tiled writes finds its image. Removed before Tiled reads
            // the map, the cache's copy is never watched by Tiled, which would
            // otherwise list an error when it goes.
            removeFiles(written.slice(1));
            const map = tiled.mapFormat("tmx").read(tmx);
            let tileset = null;
            try {
                tileset = tiled.tilesetFormat("tsx").read(tilesetFile);
            } catch (thrown) {
                tileset = null;
            }
            if (!tileset) {
                // The source tree's folder has no tileset: the build draws it.
                fail("Cannot read the tileset " + tilesetFile + ": link the extension's " +
                     "installed folder, share/vantrel-map-editor/tiled");
            }
            map.replaceTileset(map.tilesets[0], tileset);
            return map;
        } finally {
            removeFiles(written);
        }
    },

    write: function (map, fileName) {
        const tmx = cacheFile(fileName);
        try {
            // Tiled's writer answers with an error text, or throws one.
            let error;
            try {
                error = tiled.mapFormat("tmx").write(map, tmx);
            } catch (thrown) {
                error = String(thrown.message || thrown);
            }
            if (error) {
                fail(tmx + ": " + error);
            }
            runRender(["--import", tmx, fileName]);
        } finally {
            removeFiles([tmx]);
        }
        return undefined;
    },
});
