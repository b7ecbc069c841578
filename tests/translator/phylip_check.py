"""Reads and writes Phylip files with an independent Phylip reader and writer.

  phylip_check.py read FILE.phy
      Prints each sequence of FILE.phy as the strict Phylip reader takes it:
      its name, a tab and its sequence, one line each.
  phylip_check.py write FILE.phy
      Writes a small DNA alignment into FILE.phy in the sequential Phylip
      layout (10-character names, each sequence on one line) and prints its
      sequences as the read mode does.
  phylip_check.py write-interleaved FILE.phy
      The same in the package's interleaved layout (blocks of 50 bases in
      groups of ten), one name holding a blank.
  phylip_check.py write-relaxed FILE.phy
      The same in the package's relaxed layout: interleaved, names longer
      than 10 characters ending at the first blank.
  phylip_check.py write-relaxed-short FILE.phy
      The same names in the relaxed layout with 2 bases each: cut at column
      10, each line would hold two words.
"""
import random
import sys

from Bio import AlignIO
from Bio.Align import MultipleSeqAlignment
from Bio.Seq import Seq
from Bio.SeqRecord import SeqRecord


def print_alignment(alignment):
    for record in alignment:
        print("%s\t%s" % (record.id, record.seq))


def read(path):
    with open(path) as handle:
        print_alignment(AlignIO.read(handle, "phylip"))


def write(path, layout="phylip-sequential",
          names=("Gorilla", "Pan_troglo", "Homo", "Pongo_pygm", "Hylobates"), length=120):
    generator = random.Random(45)
    ancestor = [generator.choice("ACGT") for _ in range(length)]
    records = []
    for name in names:
        sequence = [generator.choice("ACGT") if generator.random() < 0.1 else base
                    for base in ancestor]
        records.append(SeqRecord(Seq("".join(sequence)), id=name))
    alignment = MultipleSeqAlignment(records)
    with open(path, "w") as handle:
        AlignIO.write(alignment, handle, layout)
    print_alignment(alignment)


def write_interleaved(path):
    write(path, "phylip", ("Gorilla", "Pan", "Homo sap", "Pongo", "Hylobates"))


RELAXED_NAMES = ("Gorilla_gorilla", "Pan_troglodytes", "Homo_sapiens", "Pongo_abelii",
                 "Hylobates_lar")


def write_relaxed(path):
    write(path, "phylip-relaxed", RELAXED_NAMES)


def write_relaxed_short(path):
    write(path, "phylip-relaxed", RELAXED_NAMES, 2)


if __name__ == "__main__":
    mode, path = sys.argv[1:3]
    {"read": read, "write": write, "write-interleaved": write_interleaved,
     "write-relaxed": write_relaxed, "write-relaxed-short": write_relaxed_short}[mode](path)
