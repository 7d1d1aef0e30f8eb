// The job container page commands. Registered while the table is built; the bodies run on the
// command runtime.
#pragma once

#include "lib.hpp"

namespace kelu::docker {

// Adds the job container commands: docker_run_container, docker_download_from_container,
// docker_remove_container and docker_remove_all_zorvane_containers. Their bodies take the
// managed DockerManager ("dockerManager") and then their page arguments. The download answers
// {"stream", "size"}: the one-time name of the file's bytes among the managed StreamOffers
// ("streamOffers"), which the page claims through the shell's "bytes" plug-in, withdrawn when
// the page has not claimed it within a minute. Called while the table is built, before any
// dispatch; the bodies run on the command runtime.
void add_job_container_commands(CommandTable& table);

}  // namespace kelu::docker
