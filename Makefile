# Two commands do everything on a fresh Debian machine:
#   make run   – build, start the local chat server with demo data, start the desktop host
#   make test  – build and run every test suite
#   make web   – build the client and start only the chat server, for a browser tab
#   make package – build and make the Debian package build/package/zelvo-chat_*.deb
# All begin with scripts/bootstrap, which installs what is missing.

JOBS ?= 2

.PHONY: run test web package build bootstrap documents host devserver check-format

build: bootstrap documents host

bootstrap:
	@scripts/bootstrap

documents: bootstrap
	npm run build -w documents

host: documents
	cmake --preset release >/dev/null
	cmake --build --preset release -j$(JOBS)

run: build
	@scripts/run

test: build
	@scripts/test

package: build
	cd build/release && cpack -G DEB

web: documents
	@scripts/web

devserver: bootstrap
	npm run start -w devserver

check-format:
	@scripts/test lint
